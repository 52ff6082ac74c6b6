#!/usr/bin/env bash
# Builds the Debian package, installs it on THIS machine and checks that the desktop hands
# vedurudovor: links to the installed shell:
#   1. `xdg-open vedurudovor://check/first` starts the installed shell, whose page gets the
#      link from "plugin:deep-link|get_current";
#   2. `xdg-open vedurudovor://check/second` and `gio open vedurudovor://check/third` reach
#      the running copy, whose page hears them as "deep-link://new-url" events, in order.
# The shell runs on a virtual display with a private session bus, home and runtime folder,
# and shows a small page from a local server on http://localhost:3000 that reports what it
# hears. Installing changes the system (dpkg, as root or through sudo), so this is not part
# of scripts/test.sh: run it on a machine you may change. Removing the package afterwards:
# `apt-get remove velq-desktop`.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VELQ_IN_HEADLESS_SESSION:-}" ]; then
  scripts/install-deps.sh
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  build=build/package
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target velq-desktop
  (cd "$build" && cpack -G DEB >/dev/null)
  deb=$(ls "$build"/velq-desktop_*.deb)
  echo "check-desktop-install: installing $deb"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --reinstall "./$deb" >/dev/null

  for file in /usr/bin/velq-desktop /usr/share/applications/com.velq.desktop.desktop \
              /usr/share/icons/hicolor/32x32/apps/com.velq.desktop.png \
              /usr/share/icons/hicolor/128x128/apps/com.velq.desktop.png \
              /usr/share/icons/hicolor/256x256/apps/com.velq.desktop.png \
              /usr/share/icons/hicolor/scalable/apps/com.velq.desktop.svg; do
    [ -f "$file" ] || { echo "check-desktop-install: $file is missing" >&2; exit 1; }
  done
  desktop-file-validate /usr/share/applications/com.velq.desktop.desktop
  handler=$(xdg-mime query default x-scheme-handler/vedurudovor)
  [ "$handler" = com.velq.desktop.desktop ] || {
    echo "check-desktop-install: vedurudovor: links go to '$handler'" >&2
    exit 1
  }
  exec scripts/headless-session.sh "$0"
fi

work=$(mktemp -d)
server=
shell_pid=
cleanup() {
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/site/links.html" <<'HTML'
<!doctype html>
<html><head><meta charset="utf-8"><title>links</title></head><body>
<script>
function report(kind, extra) { fetch('/report?kind=' + kind + '&' + extra, {cache: 'no-store'}); }
const text = (urls) => encodeURIComponent(urls === null ? 'null' : urls.join(' '));
const links = window.webshell.deepLink;
let n = 0;
links.onOpenUrl((urls) => report('event', 'n=' + (++n) + '&urls=' + text(urls)))
  .then(async () => report('load', 'urls=' + text(await links.getCurrent())));
</script>
</body></html>
HTML
python3 -m http.server 3000 --bind 127.0.0.1 --directory "$work/site" 2>"$work/requests.log" &
server=$!

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
  VELQ_DESKTOP_URL=http://localhost:3000/links.html GSK_RENDERER=cairo WEBKIT_DISABLE_DMABUF_RENDERER=1

# Waits up to 30 s for the page to report `what` (as the server logs it).
expect() {
  local what=$1
  for _ in $(seq 300); do
    grep -qF "GET /report?$what " "$work/requests.log" && { echo "check-desktop-install: page reported $what"; return 0; }
    sleep 0.1
  done
  echo "check-desktop-install: the page never reported $what; the server saw:" >&2
  cat "$work/requests.log" >&2
  exit 1
}

# Without a desktop environment xdg-open runs the handler and waits for it: in the background.
xdg-open 'vedurudovor://check/first' >/dev/null 2>&1 &
expect 'kind=load&urls=vedurudovor%3A%2F%2Fcheck%2Ffirst'
shell_pid=$(xdotool search --sync --onlyvisible --name '^Orvantis$' getwindowpid | head -n1)
xdg-open 'vedurudovor://check/second'  # the later copy hands over and ends with 0
expect 'kind=event&n=1&urls=vedurudovor%3A%2F%2Fcheck%2Fsecond'
gio open 'vedurudovor://check/third'
expect 'kind=event&n=2&urls=vedurudovor%3A%2F%2Fcheck%2Fthird'
windows=$(xdotool search --onlyvisible --name '^Orvantis$' | wc -l)
[ "$windows" -eq 1 ] || { echo "check-desktop-install: $windows windows instead of one" >&2; exit 1; }
echo "check-desktop-install: the installed shell receives vedurudovor: links"
