#!/usr/bin/env bash
# A script's OpenFile in a real window on a virtual X display: zenity's file dialog
# opens, xdotool types a path with a space into it as a user would, and the path the
# script received (kept with SaveVariable) is the document form of the file chosen.
set -euo pipefail
source "${BASH_SOURCE%/*}/required_programs.sh"
source "${BASH_SOURCE%/*}/virtual_display.sh"
require_programs Xvfb zenity xdotool
build=$1
work=$(mktemp -d)
xvfb= run=
trap 'kill $xvfb $run 2>/dev/null || true; rm -rf "$work"' EXIT

echo "chosen" >"$work/pick me.txt"
cat >"$work/ask.json" <<'JSON'
{"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "Ask",
  "enterScript": "OpenFile(\"Text files|*.txt||\",\"\")\nSaveVariable(\"chosen\",\"OpenFile$\")\nExit()"}]}
JSON
"$build/ksdtool" build "$work/ask.json" -o "$work/ask.ksd"

start_virtual_display 181 210 "$work/xvfb.log"
desktop=(DISPLAY="$display" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work")
env "${desktop[@]}" "$build/ksxplayer.bin" --choose "$work/ask.ksd" 2>"$work/player.log" &
run=$!

dialog=$(DISPLAY=$display timeout 30 xdotool search --sync --name '^Open$' | head -1) ||
  { echo "no file dialog opened"; cat "$work/player.log"; exit 1; }
# The dialog takes keys once GTK has drawn it; until it goes, type the path again.
for _ in $(seq 10); do
  sleep 1
  DISPLAY=$display xdotool search --name '^Open$' >/dev/null || break
  DISPLAY=$display xdotool windowfocus --sync "$dialog" key ctrl+l type --delay 10 "$work/pick me.txt" 2>/dev/null || true
  DISPLAY=$display xdotool key Return 2>/dev/null || true
done

for _ in $(seq 100); do kill -0 $run 2>/dev/null || break; sleep 0.2; done
kill -0 $run 2>/dev/null && { echo "the player did not end after the dialog"; exit 1; }
wait $run || true
# The profile stores each backslash as \x5C.
expected="C:$(printf '%s' "$work/pick me.txt" | sed 's|/|\\x5C|g')"
saved=$(grep -rh '^chosen=' "$work/ksxplayer" 2>/dev/null || true)
[ "$saved" = "chosen=$expected" ] || { echo "the script received '$saved', not '$expected'"; exit 1; }
echo "ok"
