#!/usr/bin/env bash
# The project's two test commands (the README gives their times on two cores):
#   bash tools/test.sh         the quick check: installs what is missing, builds in Release and runs
#                              the test suite, the include check of the layers among its tests;
#   bash tools/test.sh --full  the same, then the test suite again under AddressSanitizer and
#                              UndefinedBehaviorSanitizer, which fails on any report; clang-tidy
#                              over every source file (zero findings); the fuzz targets built and
#                              each run briefly from the committed corpus, so that a missing corpus
#                              or a new crash fails. This is what CI runs (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
full=false
case ${1:-} in
  "") ;;
  --full) full=true ;;
  *)
    echo "usage: bash tools/test.sh [--full]" >&2
    exit 2
    ;;
esac

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDUVORE_WAVE=ON >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
$full || exit 0

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUVORE_SANITIZE=ON -DDUVORE_WAVE=ON >/dev/null
cmake --build build-sanitize -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j2
bash tools/tidy.sh build
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUVORE_FUZZ=ON \
  -DDUVORE_TESTS=OFF -DDUVORE_WAVE=OFF -DDUVORE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_list_reader fuzz_run
bash fuzz/run.sh 20 build-fuzz
