#!/usr/bin/env bash
# Renders the launcher icon's PNG sizes from its SVG into resources/linux/icons (needs rsvg-convert, from
# Debian's librsvg2-bin). The PNGs are committed, so neither the build nor a package needs an SVG renderer;
# run this only after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/linux/icons"
id=io.github.quillory.Quillory
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "scalable/apps/$id.svg" -o "${size}x${size}/apps/$id.png"
done
