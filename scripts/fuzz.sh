#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-fuzz/ and runs one of them from its seeds.
#   scripts/fuzz.sh TARGET [SECONDS [WORKERS]]   e.g. scripts/fuzz.sh fare_file 600
#   scripts/fuzz.sh --list                        the targets
#   scripts/fuzz.sh --smoke [SECONDS]             every target SECONDS (20) from
#                                                 its seeds, as CI runs them
# Seeds are read from fuzz/corpus/TARGET/; what the run finds new goes to
# build-fuzz/corpus/TARGET/, crashes to build-fuzz/crashes/TARGET/. A crash
# ends the run with a non-zero status and its input named in the log; copy it
# into fuzz/regressions/TARGET/ once mended, so that the tests keep it.
# FUZZ_BUILD names another build folder; FUZZ_NO_BUILD=1 skips the build;
# FUZZ_RUNS=N stops after N inputs, if that comes before the time.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD:-build-fuzz}
if [ "${1:-}" = "--list" ]; then
  sed -n 's/^fare417_fuzz_target(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt
  exit 0
fi
build_targets() {
  if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DFARE417_FUZZ=ON -DBUILD_TESTING=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}" --target "$@"
  fi
}

if [ "${1:-}" = "--smoke" ]; then
  # Each target from a fresh copy of its seeds, so that CI's runs do not
  # depend on each other; as many at once as there are cores. A target that
  # fails shows its log, with the input that broke it written out in base64.
  seconds=${2:-20}
  build_targets fuzz_all
  logs="$build/smoke"
  rm -rf "$logs"
  mkdir -p "$logs"
  "$0" --list | FUZZ_NO_BUILD=1 FUZZ_BUILD="$build" FUZZ_SMOKE_DIR="$logs" \
    xargs -P "${FUZZ_SMOKE_JOBS:-$(nproc)}" -I{} bash -c '
      if "$0" {} "$1" >"$FUZZ_SMOKE_DIR/{}.log" 2>&1; then
        echo "fuzz {}: $(grep -a "stat::number_of_executed_units" "$FUZZ_SMOKE_DIR/{}.log" | awk "{print \$2}") inputs, no failure"
      else
        echo "fuzz {}: FAILED"; cat "$FUZZ_SMOKE_DIR/{}.log"
        for input in "$FUZZ_SMOKE_DIR/crashes/{}"/*; do
          [ -f "$input" ] && echo "input $input (base64):" && base64 "$input"
        done
        exit 1
      fi' "$0" "$seconds"
  exit $?
fi

target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS [WORKERS]]}
seconds=${2:-60}
workers=${3:-1}

build_targets "fuzz_$target"

if [ -n "${FUZZ_SMOKE_DIR:-}" ]; then
  corpus="$FUZZ_SMOKE_DIR/corpus/$target"
  crashes="$FUZZ_SMOKE_DIR/crashes/$target"
else
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
fi
mkdir -p "$corpus" "$crashes"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=100000
      -artifact_prefix="$crashes/" -print_final_stats=1 -keep_seed=1)
if [ -n "${FUZZ_RUNS:-}" ]; then
  args+=(-runs="$FUZZ_RUNS")
fi
if [ -f "fuzz/dict/$target.dict" ]; then
  args+=(-dict="fuzz/dict/$target.dict")
fi
if [ "$workers" -gt 1 ]; then
  args+=(-fork="$workers")
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
exec "$build/fuzz_$target" "${args[@]}" "$corpus" "fuzz/corpus/$target"
