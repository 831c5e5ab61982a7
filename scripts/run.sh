#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMBRELO_BENCH=OFF >/dev/null
cmake --build build --target Zumbrelo -j"$(nproc)"
# The settings file lives next to the executable.
exec build/Zumbrelo
