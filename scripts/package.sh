#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package zumbrelo_<version>_<arch>.deb into build-package/ (a hardened Release
# build, stripped) and checks it with lintian, which must report no error and no warning.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DZUMBRELO_BENCH=OFF >/dev/null
cmake --build build-package --target Zumbrelo zumbrelo_docs -j"$(nproc)"
(cd build-package && cpack)
deb=$(ls build-package/zumbrelo_*.deb)
lintian --fail-on error,warning "$deb"
echo "$deb"
