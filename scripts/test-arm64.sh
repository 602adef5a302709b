#!/usr/bin/env bash
# Cross-builds railsite and its tests for 64-bit ARM Linux and runs them under qemu-user: the
# unit tests, every scenario and playthrough, the content check, the window tests that Mesa's
# software renderer can draw there. Slow (a few minutes), so not part of .ci/run.
#
# What it installs on the machine: Debian's cross compilers (crossbuild-essential-arm64) and
# qemu-user, with cmake, ninja, pkg-config and ccache. The arm64 libraries the game links
# (SDL2, Bullet, SQLite, libepoxy, Dear ImGui, GoogleTest, ... and all they need) are Debian's
# arm64 packages, downloaded by apt with a state of its own and unpacked into a sysroot in a
# cache folder, not installed beside the machine's amd64 ones: multiarch needs the amd64 and
# arm64 copies of a library at the same version, so installing them would upgrade the
# machine's own C library and headers (and start every native build's compiler cache afresh).
#
# Usage: scripts/test-arm64.sh [ctest arguments...]
#   RAILSITE_ARM64_CACHE  cache folder (default ~/.cache/railsite/arm64)
#   JOBS                  parallel compiles and tests (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
jobs=${JOBS:-$(nproc)}
cache=${RAILSITE_ARM64_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/railsite/arm64}
export RAILSITE_ARM64_SYSROOT="$cache/sysroot"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

phase() { echo "== arm64: $* ($((SECONDS - started)) s)"; }

# --- the machine's own tools -----------------------------------------------------------
phase "host tools"
host_packages=(crossbuild-essential-arm64 qemu-user cmake ninja-build pkg-config ccache)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- the arm64 sysroot -------------------------------------------------------------------
# The -dev packages the build finds; apt adds every library they depend on (Mesa's software
# renderer among them, which the window tests draw with).
arm64_packages=(
  libsdl2-dev libbullet-dev libimgui-dev libsqlite3-dev nlohmann-json3-dev
  libglm-dev libepoxy-dev libstb-dev libgtest-dev libgmock-dev
)
want="${arm64_packages[*]}"
if [ -f "$cache/sysroot.packages" ] && [ "$(cat "$cache/sysroot.packages")" = "$want" ] && [ -d "$RAILSITE_ARM64_SYSROOT" ]; then
  phase "arm64 sysroot: kept from an earlier run ($RAILSITE_ARM64_SYSROOT)"
else
  phase "arm64 sysroot: downloading Debian's arm64 packages"
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  : > "$apt_dir/status"  # nothing installed: apt fetches each package and all it needs
  apt_opts=(
    -o "Dir::State::status=$apt_dir/status" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
    -o APT::Architecture=arm64 -o APT::Architectures=arm64
    -o "APT::Sandbox::User=$(id -un)" -o Acquire::Languages=none
  )
  apt-get "${apt_opts[@]}" update -qq
  apt-get "${apt_opts[@]}" install -y -qq --download-only --no-install-recommends "${arm64_packages[@]}" >/dev/null
  rm -rf "$RAILSITE_ARM64_SYSROOT.new"
  mkdir -p "$RAILSITE_ARM64_SYSROOT.new"
  for deb in "$apt_dir"/archives/*.deb; do
    dpkg-deb -x "$deb" "$RAILSITE_ARM64_SYSROOT.new"
  done
  # Links that point at an absolute path (libm.so -> /lib/...) are made relative, so they
  # point into the sysroot instead of at the machine's own files.
  while IFS= read -r -d '' link; do
    ln -sfr "$RAILSITE_ARM64_SYSROOT.new$(readlink "$link")" "$link"
  done < <(find "$RAILSITE_ARM64_SYSROOT.new" -type l -lname '/*' -print0)
  rm -rf "$RAILSITE_ARM64_SYSROOT"
  mv "$RAILSITE_ARM64_SYSROOT.new" "$RAILSITE_ARM64_SYSROOT"
  echo "$want" > "$cache/sysroot.packages"
  echo "$(find "$apt_dir/archives" -name '*.deb' | wc -l) packages unpacked into $RAILSITE_ARM64_SYSROOT"
fi

# --- build -------------------------------------------------------------------------------
phase "cross build (cmake preset arm64)"
# A new sysroot (or another one) leaves the paths CMake found earlier stale: configure afresh.
configured_for="$RAILSITE_ARM64_SYSROOT $(stat -c %Y "$cache/sysroot.packages")"
fresh=()
if [ "$(cat build/arm64/sysroot.configured 2>/dev/null)" != "$configured_for" ]; then
  fresh=(--fresh)
fi
cmake --preset arm64 "${fresh[@]}" -DRAILSITE_ARM64_SYSROOT="$RAILSITE_ARM64_SYSROOT" >/dev/null
echo "$configured_for" > build/arm64/sysroot.configured
cmake --build --preset arm64 -j "$jobs"

# --- tests under qemu-user ---------------------------------------------------------------
# Left out, and why:
excluded=(
  # The high look's pictures: under qemu-user, Mesa's llvmpipe crashes inside the machine code
  # it generates for the lit mesh shader (with or without the shadow map and noise bound; the
  # shader has no arrays to index out of range). The low look's window tests run and pass.
  "^Screenshot\.TheHighLook"
)
reasons=("Screenshot.TheHighLook*: Mesa's llvmpipe crashes under qemu-user in the code it generates for the high look's shader")
binfmt=/proc/sys/fs/binfmt_misc/qemu-aarch64
if ! { [ -r "$binfmt" ] && grep -q '^enabled' "$binfmt"; }; then
  # qemu-user does not follow into a program its guest starts; the tests start theirs through
  # qemu themselves, but the monkey restarts itself after a kill, which needs the kernel to run
  # an arm64 program (binfmt_misc with qemu-user-binfmt).
  excluded+=("^monkey$")
  reasons+=("monkey: restarts itself after a kill, which needs binfmt_misc for arm64 (not registered here)")
fi
phase "tests under $(qemu-aarch64 --version | head -n1)"
echo "Not run under qemu:"
printf '  %s\n' "${reasons[@]}"
echo "(the render bench is a benchmark, never a test; it runs under qemu too, but its times say nothing of a phone)"
# (The arm64 test preset gives Mesa's renderer two threads a window: with one a core, the few
# window tests running at once crowd out all the others.)
exclude_regex=$(IFS='|'; echo "${excluded[*]}")
# An arm64 program that the kernel starts through binfmt_misc finds its libraries here too.
export QEMU_LD_PREFIX="$RAILSITE_ARM64_SYSROOT"
status=0
ctest --preset arm64 -j "$jobs" -E "$exclude_regex" "$@" || status=$?
phase "done, exit $status"
exit "$status"
