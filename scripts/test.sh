#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# With ORVA_SANITIZE=1 the build is instrumented with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer and goes to build-asan/ (ORVA_BUILD_DIR overrides it); any report
# fails the test that caused it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$ROOT/scripts/deps.sh"
if [ "${ORVA_SANITIZE:-0}" = 1 ]; then
  BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build-asan}
  # -O1 keeps the instrumented build and its runs quick; the benchmarks are left out.
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DORVA_SANITIZE=ON -DORVA_BUILD_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  BUILD_DIR=${ORVA_BUILD_DIR:-$ROOT/build}
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"

source "$ROOT/scripts/services.sh"
# Tests keep their data in temporary folders; this keeps stray writes inside the build.
export XDG_DATA_HOME="$BUILD_DIR/test-home"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"
