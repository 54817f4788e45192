#!/usr/bin/env bash
# Regenerates the README pictures in docs/img: the statement window and its preview (English,
# under a virtual display when Xvfb is installed, else off screen) and the first printed page as
# `freight report --png` draws it. Uses a fresh demo database ending today.
# The windows are taken by freight_view_autorun, `freight view` with the test hooks.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bindir=$build/bin
bin=$bindir/freight
view=$build/test-bin/freight_view_autorun
for b in "$bin" "$view"; do [ -x "$b" ] || { echo "build first: $b not found" >&2; exit 2; }; done
work=$(mktemp -d)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

"$bin" db demo "$work/erp" > /dev/null
until=$(date +%F)
from=$(date -d "$until -2 months +1 day" +%F)

if command -v Xvfb > /dev/null; then
  display=:${SCREENSHOT_DISPLAY:-93}
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  env -u QT_QPA_PLATFORM DISPLAY="$display" FREIGHT_SCREENSHOT_DIR="$work/shots" FREIGHT_VIEW_AUTORUN=1 \
    "$view" view --database "$work/erp" --language 3 > /dev/null
else
  QT_QPA_PLATFORM=offscreen FREIGHT_SCREENSHOT_DIR="$work/shots" FREIGHT_VIEW_AUTORUN=1 \
    "$view" view --database "$work/erp" --language 3 > /dev/null
fi
"$bin" report --database "$work/erp" --from "$from" --to "$until" --language 3 --png "$work/pages" > /dev/null

shrink() {  # PNG, at most $3 pixels wide
  if convert -version 2> /dev/null | grep -q ImageMagick; then convert "$1" -resize "$3x>" -strip "$2"; else cp "$1" "$2"; fi
}
mkdir -p docs/img
shrink "$work/shots/F_RDemonstrativoFreteCompraMateriaPrima-3.png" docs/img/statement-window.png 600
shrink "$work/shots/F_Preview-3.png" docs/img/preview.png 800
shrink "$work/pages/page-0001.png" docs/img/statement-page.png 900
ls -l docs/img/*.png
