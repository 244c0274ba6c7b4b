#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: exactly the
# expected files, a valid desktop entry and metainfo, icons of the size their folder names,
# and a MIME definition that maps *.orvacourse to application/x-orvacourse.
# usage: test_install.sh BUILD_DIR
set -euo pipefail
BUILD=$1
ID=org.orvaplayer.Orvaplayer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$BUILD" --prefix "$tmp/usr" >/dev/null
expected="usr/bin/kivotool
usr/bin/orvaplayer
usr/bin/refserver
usr/share/applications/$ID.desktop
usr/share/metainfo/$ID.metainfo.xml
usr/share/mime/packages/$ID.xml
usr/share/icons/hicolor/scalable/apps/$ID.svg"
for s in 16 22 24 32 48 64 128 256; do expected+=$'\n'"usr/share/icons/hicolor/${s}x${s}/apps/$ID.png"; done
actual=$(cd "$tmp" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  echo "installed files differ from the expected list:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true
  exit 1
fi
for p in orvaplayer kivotool refserver; do
  [ -x "$tmp/usr/bin/$p" ] || { echo "usr/bin/$p is not executable"; exit 1; }
done

desktop-file-validate "$tmp/usr/share/applications/$ID.desktop"
grep -qx 'Exec=orvaplayer %f' "$tmp/usr/share/applications/$ID.desktop"
grep -qx 'MimeType=application/x-orvacourse;' "$tmp/usr/share/applications/$ID.desktop"
appstreamcli validate --no-net "$tmp/usr/share/metainfo/$ID.metainfo.xml"

# PNG width and height (IHDR) match the folder; the SVG is one.
for f in "$tmp"/usr/share/icons/hicolor/*x*/apps/$ID.png; do
  size=$(basename "$(dirname "$(dirname "$f")")")
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$f")
  [ "$got" = "$size" ] || { echo "$f is $got"; exit 1; }
done
grep -q '<svg' "$tmp/usr/share/icons/hicolor/scalable/apps/$ID.svg"

# The shared MIME database built from the installed definition alone.
update-mime-database "$tmp/usr/share/mime" >/dev/null 2>&1
grep -qx 'application/x-orvacourse:\*\.orvacourse' "$tmp/usr/share/mime/globs"
echo "install layout: ok"
