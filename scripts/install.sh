#!/usr/bin/env bash
# Builds the player's Debian package and installs it on this machine (as root, or with sudo):
# the player then starts from the desktop's menu and opens course files. The package build
# goes to build-package/ (ORVA_BUILD_DIR overrides it), without the tests and benchmarks.
# apt-get resolves the package's run-time dependencies; `apt-get remove orvaplayer` undoes it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build-package}

bash "$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_BUILD_TESTS=OFF \
  -DORVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
rm -f "$BUILD_DIR"/orvaplayer_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/orvaplayer_*.deb)
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "$deb"
echo "Installed $(basename "$deb"): start Orvaplayer from the menu, or run orvaplayer [COURSE_FILE]."
