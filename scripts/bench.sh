#!/usr/bin/env bash
# Measures what a game pays for Pitchcraft: the benchmarks (Google Benchmark, median of 9
# repetitions), then the instructions per update step of a seeded eight-minute match counted by
# callgrind (and those of the simulated host's frame around it), a figure that does not drift with the machine's load, without a recording and with
# one (the step's thread and the recorder's, side by side), and the WebAssembly build's figures (its step in node against the native one, play.html's
# work per animation frame in chromium). docs/performance.md keeps the figures. Extra arguments
# go to the benchmark program (for example --benchmark_filter=Step).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh
require_packages build bench wasm browser

build_preset linux-bench
bench=build/linux-bench/bench

echo "==> benchmarks" >&2
"$bench/pitchcraft_bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true "$@"

echo "==> instructions per update step (callgrind, seeded 8-minute match, 11 a side, logging off)" >&2
# count FUNCTION [RECORDING]: the instructions inside FUNCTION (on the threads that run it) over
# the match, and its steps.
count() {
  local out=build/linux-bench/callgrind.out function=$1
  shift
  steps=$(valgrind --tool=callgrind --toggle-collect="$function" --callgrind-out-file="$out" \
            "$bench/pitchcraft_match_instructions" 7 "$@" 2>/dev/null | awk '/^steps/ {print $2}')
  instructions=$(awk '/^summary:/ {print $2}' "$out")
}
count pitchcraftUpdate
plain=$instructions
echo "inside pitchcraftUpdate, without a recording: $instructions over $steps steps, $((instructions / steps)) per step"
# The host's own share of a frame: the whole frame less the step inside it.
count '*MatchDriver::playFrame*'
echo "the simulated host's frame, the step left out: $((instructions - plain)) over $steps frames," \
     "$(((instructions - plain) / steps)) per frame"
# Side by side: the same match with every step recorded. The step's thread pays inside
# pitchcraftUpdate; the recorder's own thread codes, checksums and writes.
recording=build/linux-bench/match.rec
count pitchcraftUpdate "$recording"
echo "inside pitchcraftUpdate, recording every step: $instructions over $steps steps," \
     "$((instructions / steps)) per step ($(((instructions - plain) / steps)) more)"
count '*runCoder*' "$recording"
echo "the recorder's thread: $instructions over $steps steps, $((instructions / steps)) per step;" \
     "the recording holds $(wc -c <"$recording") bytes"

echo "==> WebAssembly: the step in node against the native one; play.html in chromium" >&2
build_preset wasm pitchcraft_pages
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
PITCHCRAFT_MODULE="$PWD/build/wasm/pitchcraft.wasm" \
PITCHCRAFT_SIM="$PWD/build/linux-bench/pitchcraft-sim" \
PITCHCRAFT_LIBRARY="$PWD/build/linux-bench/libpitchcraft.so" \
PITCHCRAFT_PLAY_PAGE="$PWD/build/wasm/play.html" \
  node --no-warnings bench/web_figures.mjs
