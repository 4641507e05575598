# Sourced by the desktop scripts: a virtual X display (1024 × 768 unless asked) and what its
# screen shows. Each script takes numbers from its own range, so that they can run
# side by side.

# start_virtual_display FIRST LAST LOG [WxH]: Xvfb on the first free display number
# from FIRST to LAST; sets display and xvfb (its process id).
start_virtual_display() {
  local n
  for n in $(seq "$1" "$2"); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
  screen_size=${4:-1024x768}
  Xvfb "$display" -screen 0 "${screen_size}x24" -nolisten tcp >"$3" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
}

# wait_for_centre COLOUR SHOT: takes pictures of the screen into SHOT until its
# centre shows COLOUR (as ImageMagick names it), for up to 20 s; sets centre to the
# last colour seen. A slow machine may take a while to show a window.
wait_for_centre() {
  for _ in $(seq 40); do
    sleep 0.5
    DISPLAY=$display import -window root "$2"
    centre=$(screen_pixel "$2" $((${screen_size%x*} / 2)) $((${screen_size#*x} / 2)))
    [ "$centre" = "$1" ] && return 0
  done
  return 1
}

# screen_pixel SHOT X Y: the colour of a pixel of a picture of the screen.
screen_pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
