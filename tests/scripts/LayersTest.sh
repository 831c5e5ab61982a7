#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/layers.sh passes on the tree as it is and fails on each planted offence: an include of
# a higher floor, Qt in a Qt-free floor, and a circle of units.
# Usage: tests/scripts/LayersTest.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_tree() {  # a copy of the tracked sources, as its own repository
  rm -rf "$scratch/tree"
  mkdir "$scratch/tree"
  (cd "$source_dir" && git ls-files -z -- base settings counter rules ui Zumbrelo.cpp scripts |
    xargs -0 cp --parents -t "$scratch/tree")
  git -C "$scratch/tree" init -q
  git -C "$scratch/tree" add -A
}

plant() {  # file, include line: the line goes after the file's first include
  sed -i "0,/^#include/s||$2\n#include|" "$scratch/tree/$1"
  git -C "$scratch/tree" add -A
}

failures=0
expect() {  # expected status (pass/fail), what
  local got=pass
  "$scratch/tree/scripts/layers.sh" "$scratch/tree" >"$scratch/out" 2>&1 || got=fail
  if [ "$got" = "$1" ]; then
    echo "ok: $2 ($got)"
  else
    echo "NOT OK: $2: expected $1, got $got"; cat "$scratch/out"
    failures=$((failures + 1))
  fi
}

fresh_tree
expect pass "the tree as it is"
fresh_tree; plant counter/Tick.h '#include "ui/Unit1.h"'
expect fail "counter/ includes ui/"
fresh_tree; plant settings/Settings.h '#include "counter/Tick.h"'
expect fail "settings/ includes counter/"
fresh_tree; plant base/Cp932.h '#include "settings/Settings.h"'
expect fail "base/ includes settings/"
fresh_tree; plant rules/WindowFrame.h '#include "ui/main/MainMenu.h"'
expect fail "rules/ includes ui/"
fresh_tree; plant base/Cp932.h '#include <QString>'
expect fail "base/ includes Qt"
fresh_tree; plant rules/WindowPlace.cpp '#include <QtCore/QRect>'
expect fail "rules/ includes Qt"
fresh_tree; plant counter/NumberText.h '#include "counter/Tick.h"'
expect fail "a circle: NumberText and Tick"
fresh_tree; plant ui/platform/WindowGlue.cpp '#include "ui/Unit1.h"'
expect fail "a circle through several units: WindowGlue, Unit1"
[ $failures -eq 0 ] && echo "All layer checks behave." || exit 1
