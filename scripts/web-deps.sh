#!/usr/bin/env bash
# Builds the libraries the web build links, once, from Debian's own source packages of the
# versions installed for the native build: SDL2, Bullet, SQLite (its one-file amalgamation),
# Dear ImGui and GoogleTest, compiled with emscripten into a folder keyed by those versions.
# Prints that folder on its last line. scripts/web.sh calls it; safe to run again.
set -euo pipefail

cache_root=${RAILSITE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/railsite-web}
jobs=${RAILSITE_WEB_JOBS:-6}

version_of() { dpkg-query -W -f='${source:Version}' "$1"; }
emver=$(version_of emscripten)
sdl_ver=$(version_of libsdl2-dev)
bullet_ver=$(version_of libbullet-dev)
sqlite_ver=$(version_of libsqlite3-dev)
imgui_ver=$(version_of libimgui-dev)
gtest_ver=$(version_of googletest)
key=$(printf '%s\n' "$emver" "$sdl_ver" "$bullet_ver" "$sqlite_ver" "$imgui_ver" "$gtest_ver" 2 | sha1sum | cut -c1-12)
prefix="$cache_root/deps-$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
# Each library is built once: a stamp in the folder marks it done.
built() { [ -f "$prefix/.built-$1" ]; }
mark() { touch "$prefix/.built-$1"; }

# A user without write access to the system's emscripten cache builds into a cache of their own.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="$cache_root/emcache"
  [ -d "$EM_CACHE" ] || cp -a /usr/share/emscripten/cache "$EM_CACHE"
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

src="$cache_root/src-$key"
build="$cache_root/build-$key"
mkdir -p "$src" "$build" "$prefix/include" "$prefix/lib"

fetch() {  # source package, version, folder it unpacks to
  local pkg=$1 ver=$2
  local upstream=${ver#*:}
  upstream=${upstream%-*}
  upstream=${upstream%+*}
  local dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-${upstream}*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg=$ver" >&2)
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-${upstream}*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "web-deps: apt-get source $pkg=$ver gave no source folder" >&2; exit 1; }
  echo "$dir"
}

cmake_web() {  # source folder, build folder, options...
  local s=$1 b=$2
  shift 2
  emcmake cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$b" -j "$jobs" >&2
  cmake --install "$b" >&2
}

echo "web-deps: building the libraries into $prefix" >&2

if ! built sdl2; then
  sdl=$(fetch libsdl2 "$sdl_ver")
  cmake_web "$sdl" "$build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  mark sdl2
fi

if ! built bullet; then
  bullet=$(fetch bullet "$bullet_ver")
  cmake_web "$bullet" "$build/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  mark bullet
fi

if ! built sqlite; then
  sqlite=$(fetch sqlite3 "$sqlite_ver")
  if [ ! -f "$sqlite/sqlite3.c" ]; then
    (cd "$sqlite" && { [ -f Makefile ] || ./configure -q >&2; } && make -s sqlite3.c >&2)
  fi
  emcc -O2 -c "$sqlite/sqlite3.c" -o "$build/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION >&2
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$sqlite/sqlite3.h" "$sqlite/sqlite3ext.h" "$prefix/include/"
  mark sqlite
fi

# ImGui is compiled with the game (web.cmake); its sources are kept here.
if ! built imgui; then
  imgui=$(fetch imgui "$imgui_ver")
  rm -rf "$prefix/imgui" && cp -a "$imgui" "$prefix/imgui"
  mark imgui
fi

# The tests throw and catch, so GoogleTest has the same (WebAssembly) exceptions as the game.
if ! built googletest; then
  rm -rf "$build/googletest"
  cmake_web /usr/src/googletest "$build/googletest" -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS=-fwasm-exceptions
  mark googletest
fi

# The header-only libraries the native build takes from Debian.
cp -a /usr/include/nlohmann /usr/include/glm /usr/include/stb "$prefix/include/"

touch "$prefix/.done"
echo "$prefix"
