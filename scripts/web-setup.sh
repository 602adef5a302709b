#!/usr/bin/env bash
# Installs what the web build needs, from Debian's own archive: the compiler (emscripten), the
# sources of the libraries the game links (built by scripts/web.sh), tclsh for SQLite's
# amalgamation, and Chromium for the browser test. Safe to run again.
set -euo pipefail

# The native -dev packages name the library versions whose sources the web build compiles
# (scripts/web-deps.sh), and hold the header-only libraries it copies.
packages=(emscripten tcl dpkg-dev chromium nodejs npm python3 cmake ninja-build ccache
  libsdl2-dev libbullet-dev libsqlite3-dev libimgui-dev googletest
  nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# The library sources come from the same archive the binaries do: a deb-src entry next to each
# deb entry already configured for Debian itself.
src_list=/etc/apt/sources.list.d/railsite-web-src.sources
updated=0
if ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
  echo "web-setup: adding the source entries of the configured Debian archive ($src_list)"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One deb822 stanza per paragraph; keep the Debian ones, as deb-src.
    awk 'BEGIN { RS=""; ORS="\n\n" } /URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb +[^ ]*debian\.org' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$tmp.list" || true
    if [ -s "$tmp.list" ]; then
      "${sudo_cmd[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/railsite-web-src.list
    fi
    rm -f "$tmp.list"
  fi
  if [ -s "$tmp" ]; then
    "${sudo_cmd[@]}" install -m 644 "$tmp" "$src_list"
  fi
  rm -f "$tmp"
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node may come from elsewhere on a developer's machine; any node and npm will do.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}"
  [ "$updated" = 1 ] || "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "web-setup: every package is already installed"
fi
