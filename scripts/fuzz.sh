#!/usr/bin/env bash
# Fuzzes the library through the match record and host actions (libFuzzer, with AddressSanitizer
# and UndefinedBehaviorSanitizer). Usage: scripts/fuzz.sh [seconds]   (default 600)
# New inputs go to build/linux-fuzz/corpus; the committed seeds in fuzz/corpus are read only.
# A crash or a broken invariant stops the run with a non-zero exit; its input is saved as
# build/linux-fuzz/crash-* (add it to fuzz/regressions/ once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
require_packages build fuzz

seconds=${1:-600}
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz --parallel "$(nproc)" --target record_fuzzer
mkdir -p build/linux-fuzz/corpus
echo "==> fuzzing for ${seconds} s" >&2
log=build/linux-fuzz/fuzz.log
if ! build/linux-fuzz/fuzz/record_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$PWD/build/linux-fuzz/" "$PWD/build/linux-fuzz/corpus" "$PWD/fuzz/corpus" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "error: the fuzzer found a failing input (see $log)" >&2
  exit 1
fi
grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)" "$log" >&2
