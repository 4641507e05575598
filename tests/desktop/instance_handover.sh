#!/usr/bin/env bash
# A package that wants one instance: a second start hands its command line to the
# running player, which opens the document named there, and shows no window itself.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
require_programs Xvfb import convert
bindir=$1
work=$(mktemp -d)
trap 'kill $xvfb $first 2>/dev/null || true; rm -rf "$work"' EXIT

"$bindir/ksdtool" pack "$bindir/showcase.ksd" -o "$work/player" --player "$bindir/ksxplayer.bin" --one-instance
# A package finds the desktop module in the modules folder beside it, as it ships.
ln -s "$bindir/modules" "$work/modules"
cat >"$work/red.json" <<'JSON'
{"settings": {"pageWidth": 640, "pageHeight": 480}, "pages": [{"name": "Red", "backgroundColour": "#FF0000"}]}
JSON
"$bindir/ksdtool" build "$work/red.json" -o "$work/red.ksd"

for n in $(seq 121 150); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work

pixel() { DISPLAY=$display import -window root "$work/screen.png" && convert "$work/screen.png" -format '%[pixel:p{512,384}]' info:; }
wait_for() {
  for _ in $(seq 40); do sleep 0.5; [ "$(pixel)" = "$1" ] && return 0; done
  echo "the screen never showed $1 (last: $(pixel))"; return 1
}

"$work/player" &
first=$!
wait_for "srgb(244,241,232)"

# The second start ends at once, handing over; the first instance opens red.ksd.
(cd "$work" && timeout 20 ./player red.ksd)
echo "second start ended with $?"
wait_for "srgb(255,0,0)"
kill -0 $first  # the first instance still runs
echo ok
