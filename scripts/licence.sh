#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every tracked source, script and CMake file opens with the licence's one-line SPDX
# comment (after its shebang, where it has one); with --fix, adds the line where it is missing.
# Usage: scripts/licence.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: GPL-3.0-or-later'
fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  '') ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

# The comment line the file must carry, or nothing for a file that is not a source.
comment_for() {
  case "$1" in
    *.cpp | *.h | *.c) echo "// $tag" ;;
    *.py | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt) echo "# $tag" ;;
    *.1.in) echo ".\\\" $tag" ;;
    fuzz/corpus/* | fuzz/regressions/*) ;;
    *) if [ "$(head -c 2 "$1")" = '#!' ]; then echo "# $tag"; fi ;;
  esac
}

# One function, read whole before it runs: --fix may rewrite this very file.
main() {
  missing=()
  checked=0
  while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    line=$(comment_for "$file")
    [ -n "$line" ] || continue
    checked=$((checked + 1))
    # The line after a shebang, else the first.
    at=1
    [ "$(head -c 2 "$file")" = '#!' ] && at=2
    [ "$(sed -n "${at}p" "$file")" = "$line" ] && continue
    if [ $fix -eq 1 ]; then
      tmp=$(mktemp)
      { head -n $((at - 1)) "$file"; printf '%s\n' "$line"; tail -n +"$at" "$file"; } >"$tmp"
      cat "$tmp" >"$file"  # the file keeps its mode
      rm -f "$tmp"
      echo "added: $file"
    else
      missing+=("$file")
    fi
  done < <(git ls-files -z)

  if [ ${#missing[@]} -gt 0 ]; then
    printf '%s\n' "${missing[@]}"
    echo "FAIL licence: the files above lack the line '$tag' at their top; run $0 --fix" >&2
    exit 1
  fi
  # A check that looked at nothing must not pass.
  [ $checked -gt 0 ] || { echo "FAIL licence: no source file found" >&2; exit 1; }
  echo "Licence: each of the $checked source, script and CMake files carries its SPDX line."
}
main; exit $?
