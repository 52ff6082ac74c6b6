#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every benchmark of bench/.
# Extra arguments go to each benchmark (for example --benchmark_filter=Parse).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)"
for bench in build/bench/bench/*_bench; do
  printf '\n=== %s ===\n' "$(basename "$bench")"
  "$bench" "$@"
done

printf '\n=== bridge: page-to-native calls against the bare engine floor ===\n'
scripts/headless-session.sh python3 bench/bridge/bridge_bench.py \
  build/bench/native/velq-desktop build/bench/bench/bridge-floor
