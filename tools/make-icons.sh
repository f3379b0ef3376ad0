#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. Run by hand after
# changing the SVG; the PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
command -v rsvg-convert >/dev/null || apt-get install -y -q --no-install-recommends librsvg2-bin
for size in 16 24 32 48 64 72 96 128 256; do
  rsvg-convert -w "$size" -h "$size" tavrin-data-processor.svg -o "tavrin-data-processor-$size.png"
done
