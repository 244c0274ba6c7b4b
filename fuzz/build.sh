#!/usr/bin/env bash
# Builds the libFuzzer target for the .kivo reader (clang-14, ASan + UBSan + libFuzzer)
# and generates its seed corpus.
#   bash scripts/deps.sh --fuzz      # once: clang-14 and libclang-rt-14-dev
#   bash fuzz/build.sh [OUTDIR]      # default OUTDIR: ./build-fuzz
# Produces OUTDIR/fuzz_kivo and OUTDIR/seeds/*.kivo. See fuzz/README.md for running it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mkdir -p "${1:-build-fuzz}" && cd "${1:-build-fuzz}" && pwd)
CXX=${CXX:-clang++-14}
command -v "$CXX" >/dev/null || { echo "$CXX not found: run bash scripts/deps.sh --fuzz" >&2; exit 1; }
FF="libavformat libavcodec libavutil"
# shellcheck disable=SC2046
"$CXX" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT" $(pkg-config --cflags $FF) \
  "$ROOT/media/Kivo.cpp" "$ROOT/fuzz/fuzz_kivo.cpp" \
  -o "$OUT/fuzz_kivo" $(pkg-config --libs $FF)
rm -rf "$OUT/seeds"
python3 "$ROOT/fuzz/gen_seeds.py" "$OUT/seeds"
echo "built $OUT/fuzz_kivo; seeds in $OUT/seeds"
