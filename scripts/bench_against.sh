#!/usr/bin/env bash
# Measures the update step of this commit against an earlier commit's, side by side in one run
# on this machine (docs/performance.md says how the figures there were taken). Both trees are
# this commit's but for src/, which the other one takes from COMMIT: so the benchmarks, the
# simulated host and the build are the same, and only the library differs. Then:
#   1. the step benchmarks of both, in turns, ROUNDS rounds of 3 repetitions each, so that the
#      machine's changing load falls on both alike: the median of every benchmark's runs;
#   2. the instructions per update step of both (callgrind, the seeded match of scripts/bench.sh);
#   3. the WebAssembly step of both against their native one (bench/wasm_step.mjs).
# Usage: scripts/bench_against.sh COMMIT [ROUNDS]   (the default: 8 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh
require_packages build bench wasm browser

base=$(git rev-parse --verify "${1:?usage: scripts/bench_against.sh COMMIT [ROUNDS]}^{commit}")
rounds=${2:-8}
work=build/against
rm -rf "$work"
mkdir -p "$work/base" "$work/head"
git archive HEAD | tar -x -C "$work/head"
git archive HEAD | tar -x -C "$work/base"
rm -rf "$work/base/src"
git archive "$base" src | tar -x -C "$work/base"

for tree in base head; do
  echo "==> $tree: build" >&2
  cmake -S "$work/$tree" -B "$work/$tree/native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPITCHCRAFT_BUILD_BENCHMARKS=ON -DPITCHCRAFT_BUILD_TESTS=OFF >/dev/null
  # Only what is compared: a target of this tree that needs newer library code (an in-process
  # host over matches.h) would not build against the earlier src/.
  cmake --build "$work/$tree/native" --parallel "$PITCHCRAFT_JOBS" \
    --target pitchcraft_bench pitchcraft_match_instructions pitchcraft-sim pitchcraft >/dev/null
  cmake -S "$work/$tree" -B "$work/$tree/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/$work/$tree/cmake/wasm32-wasi.cmake" >/dev/null
  cmake --build "$work/$tree/wasm" --parallel "$PITCHCRAFT_JOBS" --target pitchcraft_web >/dev/null
done

echo "==> step benchmarks, $rounds rounds in turns" >&2
filter='BM_OpenPlayStep/logLevel:0|BM_RestartStep|BM_TeamUpdate'
for round in $(seq "$rounds"); do
  for tree in base head; do
    "$work/$tree/native/bench/pitchcraft_bench" --benchmark_filter="$filter" --benchmark_repetitions=3 \
      --benchmark_format=json >"$work/$tree-$round.json" 2>/dev/null
  done
done
node --no-warnings - "$work" "$rounds" <<'JS'
const fs = require("node:fs");
const [work, rounds] = process.argv.slice(2);
const runs = { base: {}, head: {} };
for (const tree of ["base", "head"]) {
  for (let r = 1; r <= Number(rounds); ++r) {
    // Google Benchmark writes NaN for a spread it cannot take, which JSON does not have.
    const text = fs.readFileSync(`${work}/${tree}-${r}.json`, "utf8").replace(/-?\b(nan|NaN|inf)\b/g, "null");
    for (const b of JSON.parse(text).benchmarks) {
      if (b.run_type !== "iteration" || b.error_occurred) continue;
      (runs[tree][b.run_name] ??= []).push(b.real_time);
    }
  }
}
const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
console.log("benchmark                          base ns   head ns   head/base   (medians of the runs)");
for (const name of Object.keys(runs.base)) {
  const b = median(runs.base[name]), h = median(runs.head[name] ?? [NaN]);
  console.log(`${name.padEnd(32)} ${b.toFixed(0).padStart(9)} ${h.toFixed(0).padStart(9)} ${(h / b).toFixed(2).padStart(10)}` +
              `   (${runs.base[name].length} runs each)`);
}
JS

echo "==> instructions per update step (callgrind, seeded 8-minute match, 11 a side, logging off)" >&2
for tree in base head; do
  out=$work/$tree/callgrind.out
  steps=$(valgrind --tool=callgrind --toggle-collect=pitchcraftUpdate --callgrind-out-file="$out" \
            "$work/$tree/native/bench/pitchcraft_match_instructions" 7 2>/dev/null | awk '/^steps/ {print $2}')
  instructions=$(awk '/^summary:/ {print $2}' "$out")
  echo "$tree: $instructions over $steps steps, $((instructions / steps)) per step"
done

echo "==> WebAssembly: the step in node against the native one" >&2
for tree in base head; do
  echo "$tree:"
  PITCHCRAFT_MODULE="$PWD/$work/$tree/wasm/pitchcraft.wasm" \
  PITCHCRAFT_SIM="$PWD/$work/$tree/native/pitchcraft-sim" \
  PITCHCRAFT_LIBRARY="$PWD/$work/$tree/native/libpitchcraft.so" \
    node --no-warnings bench/wasm_step.mjs
done
