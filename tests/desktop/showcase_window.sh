#!/usr/bin/env bash
# Opens the showcase in a real window on a virtual X display and checks what the
# screen shows: the window is there, centred, with the first page's background.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
require_programs Xvfb import convert
player=$1
work=$(mktemp -d)
trap 'kill $xvfb $run 2>/dev/null || true; rm -rf "$work"' EXIT

# The first free display number from :90 on.
for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work "$player" &
run=$!
pixel() { convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:; }
# A 640 × 480 page centred on the 1024 × 768 screen (no window manager, so no frame);
# a slow machine may take a while to show it.
for _ in $(seq 40); do
  sleep 0.5
  DISPLAY=$display import -window root "$work/screen.png"
  centre=$(pixel 512 384)
  [ "$centre" = "srgb(244,241,232)" ] && break
done
outside=$(pixel 5 5)
kill $run; wait $run 2>/dev/null || true
echo "centre $centre, outside $outside"
[ "$centre" = "srgb(244,241,232)" ] || { echo "the showcase page is not on the screen"; exit 1; }
[ "$outside" != "$centre" ] || { echo "the window covers the whole screen"; exit 1; }
echo "ok"
