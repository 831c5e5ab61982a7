#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the end-to-end modules N times (3 unless given) with every core kept busy by stress-ng,
# to show that no wait of theirs depends on the machine's load. Stops at the first failing run.
# Usage: scripts/stress.sh [N]   (also scripts/test.sh --stress N; ZUMBRELO_JOBS sets ctest's -j)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
jobs=${ZUMBRELO_JOBS:-$(nproc)}
scripts/deps.sh test

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMBRELO_WERROR=ON -DZUMBRELO_UI=ON \
  -DZUMBRELO_SANITIZE=OFF -DZUMBRELO_FUZZ=OFF
cmake --build build -j"$jobs"

stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
for i in $(seq "$runs"); do
  echo "Stress run $i of $runs: the end-to-end modules with $(nproc) CPU stressors"
  start=$(date +%s)
  ctest --test-dir build -L e2e --output-on-failure -j"$jobs" \
    --output-junit "$PWD/build/stress-$i.xml"
  scripts/check_skips.py "build/stress-$i.xml"
  echo "Stress run $i passed in $(( $(date +%s) - start )) s."
done
echo "All $runs stress runs passed."
