#!/usr/bin/env bash
# Installs what is missing, builds the shell, starts the demo site on http://localhost:3000
# and opens the shell on its dashboard; quitting the shell (Ctrl+Q) stops both.
# With no display (neither DISPLAY nor WAYLAND_DISPLAY set) the shell runs on a virtual
# display instead: a screenshot of its window is written to $SCREENSHOT (default
# build/screenshot.png) and both are stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target velq-desktop

python3 demo/server.py --port 3000 &
demo=$!
trap 'kill $demo 2>/dev/null || true; wait $demo 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  curl -sf -o /dev/null http://127.0.0.1:3000/dashboard && break
  kill -0 "$demo" 2>/dev/null || { echo "run: the demo site did not start" >&2; exit 1; }
  sleep 0.1
done

export VELQ_DESKTOP_URL=http://localhost:3000/dashboard
program=build/release/native/velq-desktop
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$program"
else
  screenshot=$(realpath -m "${SCREENSHOT:-build/screenshot.png}")
  scripts/headless-session.sh scripts/screenshot.sh "$program" "$screenshot"
fi
