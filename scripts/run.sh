#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target velq-desktop
echo "The window is not built yet: the program builds its configuration and ends."
exec build/release/native/velq-desktop
