#!/usr/bin/env bash
# Builds railsite for the browser (WebAssembly, WebGL 2) and serves it on this machine.
#
#   scripts/web.sh [--port N] [--build-only] [--sim]
#
# Installs what the build needs from Debian (scripts/web-setup.sh), builds the libraries once
# into a cache (scripts/web-deps.sh), builds the game with its content and font packed, puts
# it beside the game's own page in build/web/site/, and serves that folder on
# http://127.0.0.1:PORT/ (8080 unless told). --build-only stops after the build; --sim also
# builds the command line for node (build/web-sim: `railsite sim`, the unit tests).
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
sim=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) serve=0; shift ;;
    --sim) sim=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;;
esac

scripts/web-setup.sh
deps=$(scripts/web-deps.sh | tail -n1)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${RAILSITE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/railsite-web}/emcache"
fi
jobs=${RAILSITE_WEB_JOBS:-6}
node_run="$(command -v node);--no-experimental-fetch"

configure() {  # build folder, options...
  local dir=$1
  shift
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAILSITE_WEB_DEPS="$deps" \
    -DRAILSITE_BENCH=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$node_run" "$@" >/dev/null
}

echo "== web build (build/web)"
configure build/web -DRAILSITE_FRONTEND=ON
cmake --build build/web -j "$jobs" --target railsite
site=build/web/site
mkdir -p "$site"
cp src/web/index.html "$site/index.html"
cp build/web/railsite.js build/web/railsite.wasm build/web/railsite.data "$site/"
du -b "$site"/railsite.* | awk '{ total += $1; printf "  %-28s %8.2f MB\n", $2, $1 / 1e6 }
  END { printf "  %-28s %8.2f MB\n", "download (js + wasm + data)", total / 1e6 }'

if [ "$sim" = 1 ]; then
  echo "== command line under node (build/web-sim)"
  configure build/web-sim -DRAILSITE_FRONTEND=OFF
  cmake --build build/web-sim -j "$jobs" --target railsite railsite_tests
fi

if [ "$serve" = 1 ]; then
  echo "== serving on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
