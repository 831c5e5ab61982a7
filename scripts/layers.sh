#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an include crosses the layers or closes a circle. The floors, lowest first: base/,
# settings/, counter/, rules/ (none of them includes Qt), then ui/, then Zumbrelo.cpp; a floor
# includes nothing of a floor above it. A header and its source form one unit, and no unit
# depends, directly or through others, on a unit that depends back on it. Prints every offence.
# Usage: scripts/layers.sh [tree, default this checkout]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

floors=(base settings counter rules ui)
qt_free=(base settings counter rules)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
# Qt's headers: <QString>, <QtCore/...>, <qstring.h>.
qt='(Q[A-Za-z]|Qt[A-Za-z]*/|q[a-z0-9_]+\.h[>"])'

status=0
check() {  # folder, pattern, what is forbidden
  local hits
  hits=$(git ls-files -- "$1/*.h" "$1/*.cpp" | xargs -r grep -nE "$include$2" || true)
  if [ -n "$hits" ]; then
    echo "$hits"
    echo "FAIL layers: $1/ includes $3" >&2
    status=1
  fi
}

for floor in "${qt_free[@]}"; do check "$floor" "$qt" "a Qt header"; done
for ((i = 0; i < ${#floors[@]}; i++)); do
  for ((j = i + 1; j < ${#floors[@]}; j++)); do
    check "${floors[i]}" "([^\">]*/)?${floors[j]}/" "a file of ${floors[j]}/, a higher floor"
  done
done

# The units and what they include; a circle is a strongly connected set of more than one unit.
circles=$(git ls-files -- '*.h' '*.cpp' | grep -E "^($(IFS='|'; echo "${floors[*]}"))/|^Zumbrelo\.cpp$" |
  python3 -c '
import re, sys
units, edges = set(), {}
for path in sys.stdin.read().split():
    unit = path.rsplit(".", 1)[0]
    units.add(unit)
    for line in open(path, encoding="utf-8"):
        m = re.match(r"\s*#\s*include\s*\"([^\"]+)\.h\"", line)
        if m and m.group(1) != unit:
            edges.setdefault(unit, set()).add(m.group(1))
index, low, stack, on, found = {}, {}, [], set(), []
def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v); on.add(v)
    for w in sorted(edges.get(v, ())):
        if w not in units: continue
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        group = []
        while True:
            w = stack.pop(); on.discard(w); group.append(w)
            if w == v: break
        if len(group) > 1: found.append(sorted(group))
sys.setrecursionlimit(10000)
for u in sorted(units):
    if u not in index: visit(u)
for group in found: print("circle: " + " <-> ".join(group))
')
if [ -n "$circles" ]; then
  echo "$circles"
  echo "FAIL layers: units depend on each other in a circle" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Layers: no include crosses a floor, no unit closes a circle."
exit $status
