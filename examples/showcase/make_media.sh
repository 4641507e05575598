#!/bin/sh
# Makes the showcase's sounds, clip and the clip's still picture with Debian's ffmpeg.
set -e
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "sine=frequency=660:duration=0.4:sample_rate=11025" -ac 1 -c:a pcm_u8 chime.wav
ff -f lavfi -i "sine=frequency=220:duration=2:sample_rate=11025" -ac 1 -c:a pcm_u8 loop.wav
ff -f lavfi -i "testsrc=s=96x72:d=3:r=10" -c:v mpeg4 -q:v 8 -an clip.avi
ff -i clip.avi -frames:v 1 -vf scale=192:144:flags=neighbor -pix_fmt bgr24 clip_still.bmp
