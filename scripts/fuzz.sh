#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz and runs each for the given
# number of seconds (default 30) after replaying its seeds and recorded crashes. Fails on any
# crash, sanitizer report, leak or time-out, and prints the executions per target.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${ZUMBRELO_JOBS:-$(nproc)}
build=build-fuzz
targets=(fuzz_settings_file fuzz_value_syntax fuzz_caption_list fuzz_counter_texts)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZUMBRELO_UI=OFF -DZUMBRELO_BENCH=OFF -DZUMBRELO_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1

summary=()
status=0
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  regressions=fuzz/regressions/$t
  work=$build/corpus/$t
  artifacts=$build/artifacts/$t/
  log=$build/$t.log
  mkdir -p "$work" "$artifacts" "$regressions"

  # Every recorded crash and every seed must pass before new inputs are tried.
  if ! "$build/fuzz/$t" -runs=0 "$seeds" "$regressions" >"$log.replay" 2>&1; then
    tail -n 40 "$log.replay"
    echo "FAIL $t: a seed or a regression input fails (log: $log.replay)" >&2
    status=1
    summary+=("$t: replay FAILED")
    continue
  fi

  # New inputs go to the work folder; the committed seeds are only read.
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$artifacts" "$work" "$seeds" >"$log" 2>&1; then
    result=ok
  else
    result=CRASH
    status=1
    tail -n 60 "$log"
    echo "FAIL $t: see $log and $artifacts" >&2
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  summary+=("$t: ${execs:-?} executions in ${seconds} s (${rate:-?}/s), $result")
done

echo "Fuzzing summary:"
printf '  %s\n' "${summary[@]}"
exit $status
