#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package is reproducible: scripts/package.sh --check, run on a copy of the tracked
# sources, builds it twice from nothing in two folders (so with two build paths) and fails unless
# lintian reports nothing and the two packages are the same byte for byte.
# Usage: tests/scripts/PackageTest.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$scratch")
out=$("$scratch/scripts/package.sh" --check 2>&1) || {
  echo "$out" | tail -n 60
  echo "FAIL: scripts/package.sh --check" >&2
  exit 1
}
echo "$out" | grep '^reproducible: '
