#!/usr/bin/env bash
# Configures and builds one CMake preset (default: release). Usage: scripts/build.sh [release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
# ccache (when installed) shares compiles between clones and presets: paths are hashed relative
# to the checkout, and the precompiled headers are accepted.
export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
