#!/usr/bin/env bash
# Renders every icon file of this folder from icon.svg. Run it after changing the SVG and
# commit the results; the build reads the PNG files, it does not render them.
# Needs: librsvg2-bin (rsvg-convert).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 32 128 256; do
  rsvg-convert -w "$size" -h "$size" icon.svg -o "$tmp/$size.png"
done
cp "$tmp/32.png" 32x32.png
cp "$tmp/128.png" 128x128.png
cp "$tmp/256.png" 128x128@2x.png
echo "rendered: 32x32.png 128x128.png 128x128@2x.png"
