#!/usr/bin/env bash
# Builds and runs every test: unit, widget and end-to-end tests, then the unit and widget tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

# The cheap checks first, so that their failures show within seconds.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror ||
  { echo "FAIL format: run clang-format -i on the files above" >&2; exit 1; }
echo "Format: every C++ file matches .clang-format."
scripts/layers.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUMBRELO_SANITIZE=ON -DZUMBRELO_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ -f fuzz/CMakeLists.txt ]; then
  scripts/fuzz.sh "${ZUMBRELO_FUZZ_SECONDS:-30}"
fi
echo "All tests passed."
