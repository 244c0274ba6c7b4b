#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it with a library of its own
# inside the build folder (nothing outside the build folder is written).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build}

bash "$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target orvaplayer

source "$ROOT/scripts/services.sh"
[ -n "${orva_started_pids[*]:-}" ] && echo "No display found: the player runs on Xvfb at DISPLAY=$DISPLAY."
export XDG_DATA_HOME="$BUILD_DIR/demo-home"
"$BUILD_DIR/app/orvaplayer" "$@"
