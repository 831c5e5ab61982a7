#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an include crosses the layers: counter/ and settings/ include no Qt and nothing of
# ui/, and settings/ includes nothing of counter/. Prints every offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
# Qt's headers: <QString>, <QtCore/...>, <qstring.h>; the project's own: "ui/...", "../ui/...".
qt='(Q[A-Za-z]|Qt[A-Za-z]*/|q[a-z0-9_]+\.h[>"])'
ui='([^">]*/)?ui/'
counter='([^">]*/)?counter/'

check() {  # folder, pattern, what is forbidden
  local hits
  hits=$(git ls-files -- "$1/*.h" "$1/*.cpp" | xargs -r grep -nE "$include$2" || true)
  if [ -n "$hits" ]; then
    echo "$hits"
    echo "FAIL layers: $1/ includes $3" >&2
    status=1
  fi
}

status=0
check counter "$qt" "a Qt header"
check counter "$ui" "a file of ui/"
check settings "$qt" "a Qt header"
check settings "$ui" "a file of ui/"
check settings "$counter" "a file of counter/"
[ $status -eq 0 ] && echo "Layers: no include crosses a layer."
exit $status
