#!/bin/sh
# Renders the icon's PNG sizes from its drawings (needs rsvg-convert, from
# librsvg2-bin). The PNGs are kept in the tree, so a build needs no renderer;
# run this after changing a drawing and look at every size.
# 16 px has its own drawing (fenwray-16.svg), 24 px too (22 px is that
# drawing without its outer pixel); 32 px and larger come from fenwray.svg.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 fenwray-16.svg -o fenwray-16.png
rsvg-convert -w 24 -h 24 fenwray-24.svg -o fenwray-24.png
sed 's/width="24" height="24" viewBox="0 0 24 24"/width="22" height="22" viewBox="1 1 22 22"/' fenwray-24.svg |
    rsvg-convert -w 22 -h 22 -o fenwray-22.png
for size in 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" fenwray.svg -o "fenwray-$size.png"
done
