#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
  zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libpng-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libuemf-dev libpixman-1-dev
  fonts-liberation fonts-dejavu-core
  nlohmann-json3-dev liblzma-dev libcairo2-dev
  libjpeg-turbo-progs imagemagick
  libsdl2-dev libx11-dev libxext-dev libxfixes-dev xvfb xauth xfonts-base zenity xdotool xdg-utils
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavfilter-dev libavutil-dev
  libfluidsynth-dev timgm6mb-soundfont libespeak-ng-dev espeak-ng-data ffmpeg sox
  liblitehtml-dev
  libmspack-dev gcab libcurl4-openssl-dev libcairo2-dev libcups2-dev cups-daemon cups-client poppler-utils
  dpkg-dev desktop-file-utils shared-mime-info libfile-mimeinfo-perl librsvg2-bin groff-base
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
