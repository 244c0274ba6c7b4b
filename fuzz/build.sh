#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan + UBSan + libFuzzer) and writes their seed
# corpora.
#   bash scripts/deps.sh --fuzz      # once: clang-14 and libclang-rt-14-dev
#   bash fuzz/build.sh [OUTDIR]      # default OUTDIR: ./build-fuzz
# Produces OUTDIR/fuzz_<name> and OUTDIR/seeds/<name>/ for every target. The .kivo reader
# links the system FFmpeg, the course library's readers the system Qt 5 Core; neither
# library is instrumented, only the sources compiled here. See fuzz/README.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mkdir -p "${1:-build-fuzz}" && cd "${1:-build-fuzz}" && pwd)
CXX=${CXX:-clang++-14}
command -v "$CXX" >/dev/null || { echo "$CXX not found: run bash scripts/deps.sh --fuzz" >&2; exit 1; }
FLAGS=(-std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT")

FF="libavformat libavcodec libavutil"
# shellcheck disable=SC2046
"$CXX" "${FLAGS[@]}" $(pkg-config --cflags $FF) \
  "$ROOT/media/Kivo.cpp" "$ROOT/fuzz/fuzz_kivo.cpp" \
  -o "$OUT/fuzz_kivo" $(pkg-config --libs $FF)

# Qt's headers ask for position-independent code.
lib() {
  local name=$1; shift
  # shellcheck disable=SC2046
  "$CXX" "${FLAGS[@]}" -fPIC $(pkg-config --cflags Qt5Core) \
    "$@" "$ROOT/fuzz/fuzz_$name.cpp" -o "$OUT/fuzz_$name" $(pkg-config --libs Qt5Core)
}
lib coursedocument "$ROOT/library/CourseDocument.cpp"
lib refreshanswer "$ROOT/library/CourseDocument.cpp" "$ROOT/library/CourseServer.cpp"
lib coursefile "$ROOT/library/CourseDocument.cpp" "$ROOT/library/CourseFile.cpp"
lib imagename "$ROOT/core/ImageName.cpp" "$ROOT/library/CourseServer.cpp"
lib webvtt "$ROOT/core/WebVtt.cpp"

rm -rf "$OUT/seeds"
python3 "$ROOT/fuzz/gen_seeds.py" "$OUT/seeds"
echo "built $OUT/fuzz_{kivo,coursedocument,refreshanswer,coursefile,imagename,webvtt}; seeds in $OUT/seeds/<name>"
