#!/usr/bin/env bash
# Tests the web build: builds it (scripts/web.sh), runs every scenario and playthrough, the
# content check, a short monkey run and the unit tests in the command line built for node, then
# serves the game's page on 127.0.0.1 and plays it in headless Chromium
# (tests/web/browser_test.mjs): first frame, WebGL 2, the menu, level 1 on screen and its
# controls by touch, progress kept across a reload, EXIT.
#
#   scripts/test-web.sh [--screenshot FILE]   (the browser's picture of level 1)
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot=build/web/chromium-level1.png
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test-web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

scripts/web.sh --build-only --sim

echo "== scenarios, playthroughs, content check and monkey under node"
(cd build/web-sim && ctest -j "${RAILSITE_WEB_JOBS:-6}" --output-on-failure -R '^(scenario|playthrough)/|^content_check$|^monkey$')

# The unit tests too, but one: it reads back the monkey's stop line, which is written straight
# to descriptor 2 (signal-safe) and caught by GoogleTest redirecting that descriptor into a
# mkstemp file, which emscripten 3.1.6's node file system loses.
echo "== unit tests under node"
(cd build/web-sim && ctest -j "${RAILSITE_WEB_JOBS:-6}" --output-on-failure -E '^(scenario|playthrough)/|^content_check$|^monkey$|^Monkey\.AContentFaultStopsItNamingTheSeedAndTheEvent$')

echo "== the page in headless Chromium"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
server_log=$(mktemp)
# Port 0: the system picks a free one, which the server then names.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory build/web/site >"$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$server_log"' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$server_log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "test-web.sh: the web server did not start:" >&2; cat "$server_log" >&2; exit 1; }
node tests/web/browser_test.mjs --url "http://127.0.0.1:$port/" --screenshot "$screenshot"
echo "test-web.sh: the browser's picture of level 1 is in $screenshot"
