#!/usr/bin/env bash
# Builds the Debian package zumbrelo_<version>_<arch>.deb into build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DZUMBRELO_BENCH=OFF >/dev/null
cmake --build build-package --target Zumbrelo -j"$(nproc)"
(cd build-package && cpack)
ls build-package/zumbrelo_*.deb
