#!/usr/bin/env bash
# Rebuilds the demo fare files (NN.hy3) from their CSV sources in csv/ with the
# project's hy3tool, then checks each result. Run after editing a CSV:
#   bash samples/make-samples.sh [path/to/hy3tool]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="${1:-$here/../build/hy3tool}"
if [[ ! -x "$tool" ]]; then
    echo "hy3tool not found at $tool; build it first: cmake --build build --target hy3tool" >&2
    exit 2
fi
for csv in "$here"/csv/*.csv; do
    route="$(basename "$csv" .csv)"
    "$tool" fromcsv "$csv" "$here/$route.hy3"
    "$tool" check "$here/$route.hy3"
done
