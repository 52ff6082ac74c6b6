#!/usr/bin/env bash
# Runs a command on its own virtual X display and private session bus, with a window manager
# (size limits, minimising and focus are the window manager's work on X11). The end-to-end
# tests run there, and so does scripts/run.sh on a machine without a display.
if [ -z "${VELQ_IN_HEADLESS_SESSION:-}" ]; then
  export VELQ_IN_HEADLESS_SESSION=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager owns the screen once it has set its check window on the root.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
