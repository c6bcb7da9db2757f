#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on the demo
# data, route 12 set: "データ送り" steps it. Arguments go to 417 after
# "--route 12" (a later --route wins).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
# Every program README runs from build/: the simulator, the file tool and the benchmarks.
cmake --build build -j "$(nproc)" --target 417 hy3tool bench417
# While the fare folder option is empty, fare files are looked up in the
# current folder: start in samples/ so that the demo routes are found.
cd samples
exec ../build/417 --route 12 "$@"
