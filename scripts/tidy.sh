#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy (checks in .clang-tidy) over every tracked C++ source of the given build's
# compile_commands.json (or only the given files), in parallel, and fails on any finding.
# Usage: scripts/tidy.sh [build folder, default build] [file...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
jobs=${ZUMBRELO_JOBS:-$(nproc)}

# Tracked sources only: moc output and other generated files are not ours to tidy.
mapfile -t files < <(git ls-files -- "${@:-*.cpp}" | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"
done)
[ ${#files[@]} -gt 0 ] || { echo "FAIL clang-tidy: no source in $build/compile_commands.json" >&2; exit 1; }
echo "clang-tidy: ${#files[@]} files, $jobs at a time"
# Each file's report is printed whole, so parallel runs do not interleave their lines. The
# compiler's own warnings are the build's to fail on (-Werror there); clang warns on more than
# GCC, so here they stay warnings, which the checks above leave out.
printf '%s\n' "${files[@]}" | xargs -P"$jobs" -I{} sh -c \
  'out=$(clang-tidy -p "$1" --extra-arg=-Wno-error --quiet --use-color=false --warnings-as-errors="*" "$2" 2>&1) ||
   { printf "%s\n" "$out"; exit 1; }' sh "$build" {} ||
  { echo "FAIL clang-tidy: see the findings above" >&2; exit 1; }
echo "clang-tidy: no findings."
