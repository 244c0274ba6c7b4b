#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build}

bash "$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

source "$ROOT/scripts/services.sh"
# Tests keep their data in temporary folders; this keeps stray writes inside the build.
export XDG_DATA_HOME="$BUILD_DIR/test-home"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"
