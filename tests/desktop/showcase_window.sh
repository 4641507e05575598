#!/usr/bin/env bash
# Opens the showcase in a real window on a virtual X display and checks what the
# screen shows: the window is there, centred, with the first page's background.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
source "${BASH_SOURCE%/*}/virtual_display.sh"
require_programs Xvfb import convert
player=$1
work=$(mktemp -d)
trap 'kill $xvfb $run 2>/dev/null || true; rm -rf "$work"' EXIT

start_virtual_display 90 120 "$work/xvfb.log"

DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work "$player" &
run=$!
# A 640 × 480 page centred on the 1024 × 768 screen (no window manager, so no frame).
wait_for_centre "srgb(244,241,232)" "$work/screen.png" || true
outside=$(screen_pixel "$work/screen.png" 5 5)
kill $run; wait $run 2>/dev/null || true
echo "centre $centre, outside $outside"
[ "$centre" = "srgb(244,241,232)" ] || { echo "the showcase page is not on the screen"; exit 1; }
[ "$outside" != "$centre" ] || { echo "the window covers the whole screen"; exit 1; }
echo "ok"
