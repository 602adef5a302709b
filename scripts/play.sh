#!/usr/bin/env bash
# Installs what is needed, builds the game and plays it. Arguments go to railsite
# (for example --fullscreen, or --screenshot menu.png --after 4 on a machine without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/release/railsite "$@"
