#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the shell need, and
# only those that are missing, then the web apps the end-to-end tests load from npm. Safe to
# run again: with everything present it does nothing.
# With the argument `bench` it also installs what only the benchmarks use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # libraries the shell links
  libgtk-4-dev libgdk-pixbuf-2.0-dev libwebkitgtk-6.0-dev libsoup-3.0-dev nlohmann-json3-dev libssl-dev libbrotli-dev libicu-dev
  libpng-dev libx11-dev libxml2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev curl python3
  # the tests' status area and notification service on the private session bus, and a window
  # to drag files and links from
  python3-gi gir1.2-glib-2.0 gir1.2-gtk-4.0
  # headless runs of the real program: X server, window manager, private session bus, input,
  # window properties, screenshots
  xvfb openbox dbus dbus-x11 xdotool x11-utils imagemagick
  # another program's clipboard text, and the spelling dictionaries text fields are checked with
  xclip hunspell-en-us
  # the Wayland lane of the end-to-end tests: a headless compositor, its screenshots and scene graph
  weston
  # the accessibility bus and the tests' reader of the program's accessible tree
  at-spi2-core python3-pyatspi
  # the Debian package, its checks (desktop entry, software-centre metadata, package rules)
  # and the check that the desktop hands links to the installed shell
  dpkg-dev desktop-file-utils appstream lintian xdg-utils
)
# the start-up and typing benchmarks' comparison: a browser showing the same page in an app window
bench_packages=(chromium)
if [ "${1:-}" = bench ]; then
  packages+=("${bench_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
# npm, for the tests' web apps below. Asked for by its command, not its package: a Node.js
# build that bundles npm stands in the way of Debian's npm package, and does the same job.
if ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed"
else
  echo "install-deps: installing missing Debian packages: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "install-deps: not root and no sudo; install these packages first: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Real web apps for the end-to-end tests (a drawing app, a code editor), so that what the shell
# does with dropped files and pasted text is tried on the code people run in it, not only on
# pages of our own. The tests' server serves them from build/web-apps/node_modules. Exactly
# what the committed lock names, checked against its hashes, with no package's install
# scripts; done again only when the lock has changed. Installed beside the folder and moved
# into place, so that a broken install is never taken for a finished one.
web=native/tests/web
apps=$root/build/web-apps
if cmp -s "$root/$web/package-lock.json" "$apps/package-lock.json"; then
  echo "install-deps: the tests' web apps are installed"
else
  echo "install-deps: installing the tests' web apps from $web/package-lock.json"
  rm -rf "$apps.new"
  mkdir -p "$apps.new"
  cp "$root/$web/package.json" "$root/$web/package-lock.json" "$apps.new/"
  (cd "$apps.new" && npm ci --ignore-scripts --no-audit --no-fund)
  rm -rf "$apps"
  mv "$apps.new" "$apps"
fi
echo "install-deps: done"
