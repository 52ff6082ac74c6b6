#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the shell need, and
# only those that are missing. Safe to run again: with everything present it does nothing.
# With the argument `bench` it also installs what only the benchmarks use.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # libraries the shell links
  libgtk-4-dev libgdk-pixbuf-2.0-dev libwebkitgtk-6.0-dev libsoup-3.0-dev nlohmann-json3-dev libssl-dev libbrotli-dev libicu-dev
  libpng-dev libx11-dev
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
# the start-up benchmark's comparison: a browser showing the same page in an app window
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

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed"
  exit 0
fi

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
echo "install-deps: done"
