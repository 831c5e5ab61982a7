#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, the layers and the licence lines, builds with warnings as errors, runs
# every test (unit, widget and end-to-end), clang-tidy, then the unit and widget tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing run. Stops at the first failure. A skipped
# test is a failure unless tests/allowed-skips.txt names it; ZUMBRELO_ALLOW_SKIPS=1 lets a
# developer's run pass with skips (they are listed).
set -euo pipefail
cd "$(dirname "$0")/.."
# --stress N: the end-to-end modules N times under full CPU load instead (scripts/stress.sh).
if [ "${1:-}" = "--stress" ]; then
  exec scripts/stress.sh "${2:-3}"
fi
scripts/deps.sh test
jobs=$(nproc)

# The cheap checks first, so that their failures show within seconds.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror ||
  { echo "FAIL format: run clang-format -i on the files above" >&2; exit 1; }
echo "Format: every C++ file matches .clang-format."
scripts/layers.sh
scripts/licence.sh

# Every option that decides which tests exist is given, so a cached value cannot drop any.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMBRELO_WERROR=ON -DZUMBRELO_UI=ON \
  -DZUMBRELO_SANITIZE=OFF -DZUMBRELO_FUZZ=OFF
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --output-junit "$PWD/build/ctest.xml"
scripts/check_skips.py build/ctest.xml
scripts/tidy.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUMBRELO_SANITIZE=ON -DZUMBRELO_BENCH=OFF \
  -DZUMBRELO_WERROR=ON -DZUMBRELO_UI=ON -DZUMBRELO_FUZZ=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --output-junit "$PWD/build-asan/ctest.xml"
scripts/check_skips.py build-asan/ctest.xml

if [ -f fuzz/CMakeLists.txt ]; then
  scripts/fuzz.sh "${ZUMBRELO_FUZZ_SECONDS:-30}"
fi
echo "All tests passed."
