#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the unit tests, every scenario and the
# content check, first in the optimised build, then under AddressSanitizer and UBSan; then each
# fuzz target for a short while under both sanitizers (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for preset in release asan; do
  echo "== $preset build (at ${SECONDS} s)"
  scripts/build.sh "$preset"
  echo "== $preset tests (at ${SECONDS} s)"
  ctest --preset "$preset" -j "$(nproc)"
done
echo "== fuzz targets (at ${SECONDS} s)"
scripts/fuzz.sh 10
echo "== done (at ${SECONDS} s)"
