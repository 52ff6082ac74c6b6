#!/usr/bin/env bash
# One soak run of the shell (by hand; not part of the test command). Builds the program in
# Release under build/bench unless a program is given, then runs bench/soak/soak.py on a
# private display with port 3000 held for the run.
#   bench/soak/soak.sh [path/to/velq-desktop]
set -euo pipefail
cd "$(dirname "$0")/../.."
shell=${1:-}
if [ -z "$shell" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/bench -j "$(nproc)" --target velq-desktop
  shell=build/bench/native/velq-desktop
fi
exec flock /tmp/velq-port3000.lock scripts/headless-session.sh python3 bench/soak/soak.py "$(realpath "$shell")"
