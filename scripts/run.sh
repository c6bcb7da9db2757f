#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on the demo data.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target 417
# The demo route files are looked up next to the program on first start.
cd samples
exec ../build/417 "$@"
