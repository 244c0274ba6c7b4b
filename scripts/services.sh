# Sourced by the test and run scripts: starts the services the program needs on a machine
# without a desktop, each only when it is not there already, and stops what it started on
# exit. Needs BUILD_DIR set.
#  - an X server (Xvfb) when DISPLAY is unset: real windows and Mesa's software OpenGL;
#  - a PulseAudio daemon with a null sink, so audio output is real and paced as on a desktop.

orva_started_pids=()
orva_stop_services() {
  for pid in "${orva_started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${ORVA_STARTED_PULSE:-}" ]; then pulseaudio --kill 2>/dev/null || true; fi
}
trap orva_stop_services EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  fifo="$BUILD_DIR/xvfb.display"
  rm -f "$fifo"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
  orva_started_pids+=($!)
  for _ in $(seq 100); do [ -s "$fifo" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$fifo")"
fi

# A private runtime folder keeps our daemon apart from any desktop session's.
if [ -z "${PULSE_SERVER:-}" ]; then
  export XDG_RUNTIME_DIR="$BUILD_DIR/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
      --load="module-null-sink sink_name=null" --load="module-native-protocol-unix" >/dev/null 2>&1 || true
    export ORVA_STARTED_PULSE=1
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
fi
