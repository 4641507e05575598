#!/usr/bin/env bash
# The bare player started as the desktop's menu starts it (--choose, no file) on a
# virtual X display: it asks for a document in a file chooser (zenity's part played by
# a script on the PATH) and shows the one chosen; when the user cancels it ends at once.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
require_programs Xvfb import convert
build=$1
player=$build/ksxplayer.bin
work=$(mktemp -d)
xvfb= run=
trap 'kill $xvfb $run 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/zenity" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$work/asked"
[ -s "$work/answer" ] || exit 1
cat "$work/answer"
SCRIPT
chmod +x "$work/bin/zenity"

for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
start() {
  DISPLAY=$display PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work \
    "$player" --choose "$@"
}

# Cancelled: the player ends normally, without a window or a message.
: >"$work/answer"
status=0
timeout 20 bash -c "$(declare -f start); display=$display work=$work player=$player; start" || status=$?
[ "$status" = 0 ] || { echo "cancelling the chooser ended the player with status $status"; exit 1; }
grep -q -- "--file-selection" "$work/asked" || { echo "no file chooser was asked for"; exit 1; }
grep -q -- "--file-filter=KSD documents | \*.ksd \*.KSD" "$work/asked" || { echo "the chooser offers: $(cat "$work/asked")"; exit 1; }

# Chosen: the showcase's first page on the screen, centred as the packaged player shows it.
echo "$build/showcase.ksd" >"$work/answer"
start &
run=$!
pixel() { convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:; }
for _ in $(seq 40); do
  sleep 0.5
  DISPLAY=$display import -window root "$work/screen.png"
  centre=$(pixel 512 384)
  [ "$centre" = "srgb(244,241,232)" ] && break
done
kill $run 2>/dev/null || true; wait $run 2>/dev/null || true
[ "$centre" = "srgb(244,241,232)" ] || { echo "the chosen showcase is not on the screen ($centre)"; exit 1; }
echo "ok"
