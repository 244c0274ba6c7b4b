#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a clean root (nothing is installed on this
# machine), checks its control data and file list and that lintian finds no error and no
# warning in it (its remaining informational tags are printed), then uses the unpacked programs alone:
# the packaged kivotool and refserver make the demo course file, and the packaged player,
# started with that file on its command line, shows it on the add-course page. On a private
# session bus a second start hands its file to the running player and ends; without a bus a
# start stands alone.
# usage: test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$1 SRC=$2
ID=org.orvaplayer.Orvaplayer
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$tmp" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) \
  || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/pkg/orvaplayer_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = orvaplayer ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
# From dpkg-shlibdeps (the libraries the programs link) and the run-time plugins.
for d in libqt5widgets5 libqt5dbus5 libavformat59 libavcodec59 libswscale6 libc6 libqt5sql5-sqlite libqt5multimedia5-plugins; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
dpkg-deb -x "$deb" "$tmp/root"
files=$(cd "$tmp/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
for f in usr/bin/orvaplayer usr/bin/kivotool usr/bin/refserver usr/share/applications/$ID.desktop \
         usr/share/metainfo/$ID.metainfo.xml usr/share/mime/packages/$ID.xml \
         usr/share/icons/hicolor/scalable/apps/$ID.svg usr/share/icons/hicolor/48x48/apps/$ID.png \
         usr/share/man/man1/orvaplayer.1.gz usr/share/man/man1/kivotool.1.gz usr/share/man/man1/refserver.1.gz \
         usr/share/doc/orvaplayer/copyright usr/share/doc/orvaplayer/changelog.gz; do
  grep -qx "$f" <<<"$files" || fail "package lacks $f"
done
[ "$(grep -vc '^usr/share/icons/' <<<"$files")" = 11 ] || fail "unexpected files: $files"
# Every description line fits (lintian's limit: 80 columns).
dpkg-deb -f "$deb" Description | awk 'length > 80 { bad = 1; print "too long: " $0 } END { exit bad }' \
  || fail "description lines too long"
# lintian as Debian's archive would run it on the package: no error, no warning; the
# informational tags are listed for the record.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 \
  || { cat "$tmp/lintian.log"; fail "lintian reports errors or warnings"; }
grep -E '^[EW]: ' "$tmp/lintian.log" && fail "lintian reports errors or warnings"
sed 's/^/lintian: /' "$tmp/lintian.log"
bin=$tmp/root/usr/bin

# The demo course file, made with the packaged tools.
python3 "$SRC/demo/make_demo.py" --kivotool "$bin/kivotool" --out "$tmp/demo"
bash "$SRC/refserver/make_ca.sh" "$tmp/demo/tls" >/dev/null 2>&1
"$bin/refserver" --content "$tmp/demo/content" --courses "$tmp/demo/courses" \
  --tls-cert "$tmp/demo/tls/server.pem" --tls-key "$tmp/demo/tls/server.key" \
  --course-files "$tmp/demo/files" --exit-on-eof </dev/null >/dev/null
course=$tmp/demo/files/demo.orvacourse
[ -f "$course" ] || fail "no demo course file"

export XDG_DATA_HOME=$tmp/home QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ORVA_COURSE_HOST=127.0.0.1:1
export QT_LOGGING_RULES="orva.coursefile.info=true"
shown='orva.coursefile: add-course page: .*Getting Started with Orvaplayer'
# waits up to 60 s for the pattern in the file
await() { for _ in $(seq 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; cat "$1"; return 1; }

# Alone (no session bus): the course file opens in this start's window.
DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus "$bin/orvaplayer" "$course" >"$tmp/alone.log" 2>&1 &
pids+=($!)
await "$tmp/alone.log" "$shown" || fail "the player did not show the course file"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true

# On a private session bus: the first start runs, the second hands its file over and ends.
dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >/dev/null 2>&1 &
pids+=($!)
await "$tmp/bus" . || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$tmp/bus")
"$bin/orvaplayer" >"$tmp/first.log" 2>&1 &
first=$!
pids+=($first)
# The first start owns its name once its window is up; wait for that name on the bus.
for _ in $(seq 600); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null \
    | grep -q 'org.orvaplayer.Orvaplayer.L' && break
  sleep 0.1
done
timeout 60 "$bin/orvaplayer" "$course" >"$tmp/second.log" 2>&1 || fail "the second start did not end with 0: $(cat "$tmp/second.log")"
await "$tmp/first.log" "$shown" || fail "the running player did not show the handed-over file"
grep -q 'add-course page' "$tmp/second.log" && fail "the second start opened a window of its own"
kill -0 "$first" || fail "the running player ended"
echo "package: ok ($(basename "$deb"), $(wc -l <<<"$files") files)"
