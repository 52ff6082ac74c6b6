#!/usr/bin/env bash
# Usage: scripts/screenshot.sh <program> <out.png>
# Opens the shell (VELQ_DESKTOP_URL from the environment) on the current X display, writes a
# screenshot of its window to <out.png> once the page has had time to draw, then quits the
# shell with Ctrl+Q. Every wait is bounded.
set -euo pipefail
program=$1
out=$2

"$program" &
shell=$!
trap 'kill $shell 2>/dev/null || true' EXIT

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Orvantis$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: the shell showed no window within 15 s" >&2
  exit 1
fi
sleep "${SCREENSHOT_DELAY:-4}"
import -window "$window" "$out"
echo "screenshot: wrote $out"

xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
for _ in $(seq 100); do
  kill -0 "$shell" 2>/dev/null || break
  sleep 0.1
done
wait "$shell"
