#!/usr/bin/env bash
# Installs what is missing, builds, and shows the showcase: in a window when a
# display exists, else headless, writing a screenshot of the first page.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build >/dev/null
# What the showcase needs; ./test.sh builds the tests and benchmarks too.
cmake --build build -j2 --target ksxplayer_package ksdtool showcase

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/ksxplayer "$@"
fi
shot=build/showcase.png
./build/ksxplayer --headless --run-for 2000 --trace build/showcase-trace.jsonl --screenshot "$shot" "$@"
echo "No display: ran the showcase headless for 2 s of virtual time."
echo "Screenshot: $shot"
echo "Trace:      build/showcase-trace.jsonl"
