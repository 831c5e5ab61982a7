#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package zumbrelo_<version>_<arch>.deb into build-package/ (a hardened build
# optimised for size, MinSizeRel, stripped: a smaller program starts with fewer pages to map) and checks it with lintian, which must report no error and no warning. The
# package is reproducible: its times are the changelog's last entry (SOURCE_DATE_EPOCH) and the
# build's folders are mapped out of the program.
# Usage: scripts/package.sh           the package
#        scripts/package.sh --check   and then a second one from scratch in another folder,
#                                     which must be the same byte for byte
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l data/changelog -S Timestamp)
  export SOURCE_DATE_EPOCH
fi

# Builds the package in folder $1 and prints its path.
package() {
  local build=$1
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DZUMBRELO_BENCH=OFF -DZUMBRELO_MAP_PATHS=ON \
    >/dev/null
  cmake --build "$build" --target Zumbrelo zumbrelo_docs zumbrelo_icons -j"${ZUMBRELO_JOBS:-8}" >&2
  (cd "$build" && cpack >&2)
  ls "$build"/zumbrelo_*.deb
}

# The check starts both builds from nothing, so that no file made before stands in either.
[ "${1:-}" != "--check" ] || rm -rf build-package build-package-check
deb=$(package build-package)
lintian --fail-on error,warning "$deb"
if [ "${1:-}" = "--check" ]; then
  again=$(package build-package-check)
  if ! cmp "$deb" "$again"; then
    echo "the second build differs:" >&2
    if command -v diffoscope >/dev/null; then diffoscope "$deb" "$again" >&2 || true; fi
    exit 1
  fi
  echo "reproducible: $(sha256sum "$deb" | cut -d' ' -f1) from build-package and build-package-check"
  rm -rf build-package-check
fi
echo "$deb"
