#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every benchmark of bench/: the Google
# Benchmarks, the bridge's page-to-native calls, the start-up and the typing comparisons (the
# typing one on X11, then on Wayland), so one command prints every figure. Extra arguments go
# to each Google Benchmark (for example --benchmark_filter=Parse); ROUNDS sets the rounds of
# the bridge and start-up comparisons (default 5), TYPING_ROUNDS those of the typing one in
# both lanes (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)"
for bench in build/bench/bench/*_bench; do
  printf '\n=== %s ===\n' "$(basename "$bench")"
  "$bench" "$@"
done

printf '\n=== bridge: page-to-native calls against the bare engine floor ===\n'
scripts/headless-session.sh python3 bench/bridge/bridge_bench.py \
  build/bench/native/velq-desktop build/bench/bench/bridge-floor

printf '\n=== start-up: the shell against a bare engine window and chromium --app ===\n'
scripts/headless-session.sh python3 bench/startup/startup_bench.py \
  build/bench/native/velq-desktop build/bench/bench/bridge-floor

printf '\n=== typing: the shell against a bare engine window and chromium --app ===\n'
ROUNDS=${TYPING_ROUNDS:-2} scripts/headless-session.sh python3 bench/typing/typing_bench.py \
  build/bench/native/velq-desktop build/bench/bench/bridge-floor

printf '\n=== typing on Wayland: the same programs on weston, in a window on the X server ===\n'
LANE=wayland ROUNDS=${TYPING_ROUNDS:-2} scripts/headless-session.sh python3 bench/typing/typing_bench.py \
  build/bench/native/velq-desktop build/bench/bench/bridge-floor
