#!/usr/bin/env bash
# Runs a command on its own virtual X display and private session bus, with a window manager
# (size limits, minimising and focus are the window manager's work on X11). The end-to-end
# tests run there, and so does scripts/run.sh on a machine without a display.
# VELQ_TEST_SCREEN sets the screen (default 1600x1000x24: width x height x depth).
if [ -z "${VELQ_IN_HEADLESS_SESSION:-}" ]; then
  export VELQ_IN_HEADLESS_SESSION=1
  exec xvfb-run -a -s "-screen 0 ${VELQ_TEST_SCREEN:-1600x1000x24} -nolisten tcp" dbus-run-session -- "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager owns the screen once it has set its check window on the root. On a busy
# machine that can take seconds; without it, minimising and zooming silently do nothing, so a
# session whose window manager never comes up fails here instead of in the tests.
wm_ready=
for _ in $(seq 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then wm_ready=1; break; fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wm_ready" ]; then
  echo "headless-session: the window manager did not come up" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
