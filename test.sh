#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then builds the
# fuzz targets with clang and replays their saved corpora and crash reproducers.
# With CI set, warnings are errors and the suite runs again under the
# address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=2
werror=OFF
[ -n "${CI:-}" ] && werror=ON

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DKSX_WERROR=$werror "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

build_and_test build
echo "== fuzz targets (clang, address and undefined): corpora and crash reproducers =="
build_and_test build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKSX_FUZZ=ON -DKSX_SANITIZE=ON
if [ -n "${CI:-}" ]; then
  echo "== sanitizer build (address, undefined) =="
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test build-asan -DKSX_SANITIZE=ON -DKSX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
fi
