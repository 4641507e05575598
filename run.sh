#!/usr/bin/env bash
# Installs what is missing, builds, and shows the showcase project.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j2

# The player's window comes with the shell; until then this prints the showcase's
# model as ksdtool reads it.
./build/ksdtool dump build/showcase.ksd
