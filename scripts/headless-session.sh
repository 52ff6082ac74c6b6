#!/usr/bin/env bash
# Runs a command on its own virtual display and private session bus. VELQ_SESSION chooses the
# display server:
#   x11 (the default)  Xvfb with a window manager (size limits, minimising and focus are the
#                      window manager's work on X11);
#   wayland            a headless weston of this run alone, with no input seat; the command
#                      gets WAYLAND_DISPLAY (an absolute path, so that programs with another
#                      XDG_RUNTIME_DIR find it too), GDK_BACKEND=wayland and no DISPLAY.
# The end-to-end tests run in both; scripts/run.sh on a machine without a display runs in x11.
# VELQ_TEST_SCREEN sets the X screen (default 1600x1000x24: width x height x depth).
session=${VELQ_SESSION:-x11}
case "$session" in
  x11 | wayland) ;;
  *) echo "headless-session: VELQ_SESSION must be x11 or wayland, not '$session'" >&2; exit 2 ;;
esac
# Runs the check in the remaining arguments until it holds (true), the process $1 ends, or
# 30 s pass (false): on a busy machine a server can take seconds to come up.
wait_for() {
  local pid=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Ends the background process $1 and waits for it.
stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

if [ -z "${VELQ_IN_HEADLESS_SESSION:-}" ]; then
  export VELQ_IN_HEADLESS_SESSION=1
  if [ "$session" = wayland ]; then exec dbus-run-session -- "$0" "$@"; fi
  # The X server picks a free display itself and says which (-displayfd): runs started at the
  # same moment would otherwise pick the same number, and one would end up without a display
  # or on another run's.
  display_file=$(mktemp -t velq-display-XXXXXX) || exit 1
  Xvfb -displayfd 3 -screen 0 "${VELQ_TEST_SCREEN:-1600x1000x24}" -nolisten tcp 3>"$display_file" 2>/dev/null &
  xserver=$!
  stop_xserver() {
    stop "$xserver"
    rm -f "$display_file"
  }
  trap 'stop_xserver; exit 1' TERM INT HUP
  if ! wait_for "$xserver" test -s "$display_file"; then
    echo "headless-session: the X server did not come up" >&2
    stop_xserver
    exit 1
  fi
  export DISPLAY=:$(head -n 1 "$display_file")
  dbus-run-session -- "$0" "$@"
  status=$?
  stop_xserver
  exit "$status"
fi

if [ "$session" = wayland ]; then
  # Private to this run: the compositor's socket lives in a folder of its own (0700, as a
  # runtime folder must be), so parallel runs never meet, and the folder goes with the run.
  runtime=$(mktemp -d -t velq-wayland-XXXXXX) || exit 1
  chmod 700 "$runtime"
  socket_name=wayland-$$
  # weston.ini beside this script: a plain desktop, without animations or idle blanking.
  config=$(cd "$(dirname "$0")" && pwd)/weston.ini
  # --debug lets weston-screenshooter take screenshots and weston-debug read the scene graph,
  # which is what the tests see of the windows without X11's tools.
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=1600 --height=1000 \
    --debug --socket="$socket_name" --config="$config" \
    >"$runtime/weston.log" 2>&1 &
  compositor=$!
  stop_compositor() {
    stop "$compositor"
    rm -rf "$runtime"
  }
  trap 'stop_compositor; exit 1' TERM INT HUP
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$runtime/$socket_name GDK_BACKEND=wayland
  unset DISPLAY
  # The desktop is up once its shell has put the background on the output; without it the
  # first window would be placed before there is a desktop.
  desktop_up() {
    [ -S "$WAYLAND_DISPLAY" ] && timeout 5 weston-debug scene-graph 2>/dev/null | grep -q 'background for output'
  }
  if ! wait_for "$compositor" desktop_up; then
    echo "headless-session: weston did not come up; it said:" >&2
    cat "$runtime/weston.log" >&2
    stop_compositor
    exit 1
  fi
  "$@"
  status=$?
  stop_compositor
  exit "$status"
fi

# The window manager owns the screen once it has set its check window on the root. Without
# it, minimising and zooming silently do nothing, so a session whose window manager never
# comes up fails here instead of in the tests. Seldom, a window manager started while the new
# display still settles cannot open it and ends at once: it is started again then.
manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2 3; do
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  if wait_for "$wm" manager_up; then break; fi
  stop "$wm"
  wm=
  sleep 0.5
done
if [ -z "$wm" ]; then
  echo "headless-session: the window manager did not come up" >&2
  exit 1
fi
"$@"
status=$?
stop "$wm"
exit "$status"
