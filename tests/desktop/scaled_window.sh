#!/usr/bin/env bash
# The showcase at twice its size in a real window: the window shows, pixel for pixel,
# the headless player's picture of the same page scaled twice, centred where the page
# itself would have been centred.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
source "${BASH_SOURCE%/*}/virtual_display.sh"
require_programs Xvfb import convert compare
player=$1
work=$(mktemp -d)
trap 'kill $xvfb $run 2>/dev/null || true; rm -rf "$work"' EXIT

XDG_CONFIG_HOME=$work "$player" --headless --run-for 500 --scale 2 --screenshot "$work/expected.png"

start_virtual_display 130 160 "$work/xvfb.log" 1600x1200
DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work "$player" --scale 2 &
run=$!
# 1280 × 960 around the centre of the 1600 × 1200 screen (no window manager, no frame).
wait_for_centre "srgb(244,241,232)" "$work/screen.png" || true
sleep 0.5
DISPLAY=$display import -window root "$work/screen.png"
kill $run; wait $run 2>/dev/null || true
convert "$work/screen.png" -crop 1280x960+160+120 +repage "$work/window.png"
different=$(compare -metric AE "$work/window.png" "$work/expected.png" null: 2>&1 || true)
outside=$(screen_pixel "$work/screen.png" 150 110)
echo "pixels that differ: $different, outside: $outside"
[ "$different" = "0" ] || { echo "the window does not show the page scaled twice"; exit 1; }
[ "$outside" = "srgb(0,0,0)" ] || { echo "the window reaches beyond its place"; exit 1; }
echo "ok"
