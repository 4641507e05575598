#!/usr/bin/env bash
# The bare player started as the desktop's menu starts it (--choose, no file) on a
# virtual X display: it asks for a document in a file chooser (zenity's part played by
# a script on the PATH) and shows the one chosen; when the user cancels it ends at once.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
source "${BASH_SOURCE%/*}/virtual_display.sh"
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

start_virtual_display 151 180 "$work/xvfb.log"
desktop=(DISPLAY="$display" PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work")

# Cancelled: the player ends normally, without a window or a message.
: >"$work/answer"
status=0
timeout 20 env "${desktop[@]}" "$player" --choose || status=$?
[ "$status" = 0 ] || { echo "cancelling the chooser ended the player with status $status"; exit 1; }
grep -q -- "--file-selection" "$work/asked" || { echo "no file chooser was asked for"; exit 1; }
grep -q -- "--file-filter=KSD documents | \*.ksd \*.KSD" "$work/asked" || { echo "the chooser offers: $(cat "$work/asked")"; exit 1; }

# Chosen: the showcase's first page on the screen, centred as the packaged player shows it.
echo "$build/showcase.ksd" >"$work/answer"
env "${desktop[@]}" "$player" --choose &
run=$!
wait_for_centre "srgb(244,241,232)" "$work/screen.png" || true
kill $run 2>/dev/null || true; wait $run 2>/dev/null || true
[ "$centre" = "srgb(244,241,232)" ] || { echo "the chosen showcase is not on the screen ($centre)"; exit 1; }
echo "ok"
