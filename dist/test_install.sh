#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: exactly the
# expected files, a valid desktop entry and metainfo, icons of the size their folder names,
# a MIME definition that maps *.orvacourse to application/x-orvacourse, manual pages that
# render without warnings, the copyright file and a changelog of the programs' version, and
# installed programs that answer --help and --version without a display.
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
usr/share/icons/hicolor/scalable/apps/$ID.svg
usr/share/doc/orvaplayer/copyright
usr/share/doc/orvaplayer/changelog.gz"
for p in orvaplayer kivotool refserver; do expected+=$'\n'"usr/share/man/man1/$p.1.gz"; done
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
# The programs answer without a display and without a home to write to.
for p in orvaplayer kivotool refserver; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME=/nonexistent XDG_DATA_HOME=/nonexistent \
    "$tmp/usr/bin/$p" --help >"$tmp/help" || { echo "$p --help failed"; exit 1; }
  grep -q -- '--version' "$tmp/help" || { echo "$p --help does not mention --version"; exit 1; }
  env -u DISPLAY "$tmp/usr/bin/$p" --version >"$tmp/version" || { echo "$p --version failed"; exit 1; }
  read -r name version <"$tmp/version"
  [ "$name" = "$p" ] || { echo "$p --version names $name"; exit 1; }
  # Each manual page renders without a warning and names its program and version.
  page=$tmp/usr/share/man/man1/$p.1.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $p.1: $warnings"; exit 1; }
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^Orvaplayer $version " || { echo "man $p.1 lacks version $version"; exit 1; }
done

# The changelog's latest entry is this version; the copyright file is machine-readable and
# gives the programs' licence with the place of its full text; the metainfo the same licence.
doc=$tmp/usr/share/doc/orvaplayer
zcat "$doc/changelog.gz" >"$tmp/changelog"
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Source)" = orvaplayer ] || { echo "changelog: not orvaplayer's"; exit 1; }
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$version" ] || { echo "changelog: not version $version"; exit 1; }
python3 - "$doc/copyright" <<'PY' || exit 1
# The copyright file read as the machine-readable format defines it: paragraphs of fields,
# continuation lines indented; a header with the format; every Files paragraph with a
# copyright and a licence whose text is given there or in a stand-alone License paragraph.
import re, sys
paragraphs = []
for block in open(sys.argv[1], encoding="utf-8").read().strip("\n").split("\n\n"):
    fields, key = {}, None
    for line in block.split("\n"):
        if line.startswith((" ", "\t")) and key:
            fields[key] += "\n" + line[1:]
        else:
            m = re.match(r"([A-Za-z-]+):\s*(.*)$", line)
            if not m:
                sys.exit("copyright: not a field: %r" % line)
            key = m.group(1)
            if key in fields:
                sys.exit("copyright: %s twice in a paragraph" % key)
            fields[key] = m.group(2)
    paragraphs.append(fields)
head, rest = paragraphs[0], paragraphs[1:]
if head.get("Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    sys.exit("copyright: no format line")
files = [p for p in rest if "Files" in p]
texts = {p["License"].split("\n")[0]: p["License"] for p in rest if "Files" not in p}
if not files or files[0]["Files"] != "*" or files[0].get("License") != "GPL-3.0-or-later":
    sys.exit("copyright: the first Files paragraph must give * as GPL-3.0-or-later")
for p in files:
    if not p.get("Copyright") or not p.get("License"):
        sys.exit("copyright: Files: %s lacks Copyright or License" % p["Files"])
    name = p["License"].split("\n")[0]
    if "\n" not in p["License"] and "\n" not in texts.get(name, ""):
        sys.exit("copyright: no text for the licence " + name)
if "/usr/share/common-licenses/GPL-3" not in texts["GPL-3.0-or-later"]:
    sys.exit("copyright: the GPL-3.0-or-later text does not name /usr/share/common-licenses/GPL-3")
if not any(p["License"] == "bitstream-vera" for p in files):
    sys.exit("copyright: the fonts' licence is missing")
PY
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$tmp/usr/share/metainfo/$ID.metainfo.xml" \
  || { echo "metainfo: not GPL-3.0-or-later"; exit 1; }
echo "install layout: ok"
