#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
# Idempotent: packages already present are skipped and apt is not touched at all
# when nothing is missing.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config
  qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins libqt5sql5-sqlite
  libqt5svg5-dev libqt5opengl5-dev qttools5-dev-tools
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  ffmpeg libcpp-httplib-dev libssl-dev openssl
  libtomlplusplus-dev   # the course builder reads outlines with it
  curl                  # the course-build test fetches a lesson through the reference server
  python3-fonttools fonts-dejavu-core
  xvfb xauth pulseaudio pulseaudio-utils libgl1-mesa-dri dbus
  dpkg-dev file desktop-file-utils appstream shared-mime-info lintian man-db
  tzdata   # time zones: the download window is tested on days with a clock change
  nginx-light
)
[ "${1:-}" = "--fuzz" ] && PKGS+=(clang-14 libclang-rt-14-dev)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
