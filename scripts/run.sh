#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it on the demo course: the demo
# course is generated, the reference server serves it (course server over HTTPS with a
# locally made CA, content servers behind a local proxy), and the player runs with a library
# of its own. Nothing outside the build folder is written. Closing the player stops the server.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build}
DEMO=$BUILD_DIR/demo

bash "$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target orvaplayer refserver kivotool orva-addcourse

bash "$ROOT/refserver/make_ca.sh" "$DEMO/tls"
python3 "$ROOT/demo/make_demo.py" --kivotool "$BUILD_DIR/authoring/kivotool" --out "$DEMO"

# The server reads its standard input until the end, so it also stops when this script dies.
coproc REFSERVER { exec "$BUILD_DIR/refserver/refserver" --content "$DEMO/content" \
  --content-tls-cert "$DEMO/tls/content.pem" --content-tls-key "$DEMO/tls/content.key" \
  --courses "$DEMO/courses" --tls-cert "$DEMO/tls/server.pem" --tls-key "$DEMO/tls/server.key" \
  --course-files "$DEMO/files" --log "$DEMO/requests.log" --exit-on-eof; }
server_pid=$REFSERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
content_port="" course_port=""
while [ -z "$course_port" ] && IFS= read -r -t 20 line <&"${REFSERVER[0]}"; do
  case $line in
    "listening 127.0.0.1:"*) content_port=${line##*:} ;;
    "course https://127.0.0.1:"*) course_port=${line##*:} ;;
  esac
done
if [ -z "$content_port" ] || [ -z "$course_port" ]; then
  echo "The reference server did not start." >&2
  exit 1
fi
echo "Reference server: content on 127.0.0.1:$content_port, course server on https://127.0.0.1:$course_port (log: $DEMO/requests.log)."

export XDG_DATA_HOME="$BUILD_DIR/demo-home"
"$BUILD_DIR/demo/orva-addcourse" "$DEMO/files/demo.orvacourse" "$XDG_DATA_HOME/courses/Demo Course" >/dev/null
# The download list: the window open now, one lesson partly fetched and one queued, sent
# slowly enough to watch.
python3 "$ROOT/demo/seed_downloads.py" --db "$XDG_DATA_HOME/Orvaplayer/kv5.db" \
  --course "$DEMO/courses/demo/course.json" --content "$DEMO/content" \
  --folder "$XDG_DATA_HOME/courses/Demo Course" --ctl-port "$content_port"

had_display=${DISPLAY:-}
source "$ROOT/scripts/services.sh"   # replaces the exit trap: stop the server there too
orva_started_pids+=("$server_pid")
[ -z "$had_display" ] && echo "No display found: the player runs on Xvfb at DISPLAY=$DISPLAY."
export ORVA_COURSE_HOST="127.0.0.1:$course_port"
export ORVA_CA_FILE="$DEMO/tls/ca.pem"
export ORVA_HTTP_PROXY="127.0.0.1:$content_port"
"$BUILD_DIR/app/orvaplayer" "$@"
