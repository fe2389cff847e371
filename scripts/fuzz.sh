#!/usr/bin/env bash
# Fuzzes the library through the match record and host actions, the reader of recordings with
# any bytes as a file, and pitchcraft-sim's re-run of such a file into the library (libFuzzer,
# with AddressSanitizer and UndefinedBehaviorSanitizer).
# Usage: scripts/fuzz.sh [seconds]   (default 600: half for the library, a quarter each for the
# reader and the re-run)
# New inputs go to build/linux-fuzz/corpus, build/linux-fuzz/recording-corpus and
# build/linux-fuzz/rerun-corpus; the committed seeds in fuzz/corpus and fuzz/recordings are read
# only. A crash or a broken invariant stops the run with a non-zero exit; its input is saved as
# build/linux-fuzz/crash-* (add it to fuzz/regressions/, or for the reader and the re-run to
# fuzz/recordings/, once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh
require_packages build fuzz

seconds=${1:-600}
reader_seconds=$((seconds / 4))
rerun_seconds=$((seconds / 4))
build_preset linux-fuzz record_fuzzer recording_fuzzer rerun_fuzzer

# fuzz FUZZER SECONDS MAX-LEN SEEDS CORPUS: one fuzzer, its new inputs kept in build/linux-fuzz/CORPUS.
fuzz() {
  local fuzzer=$1 for=$2 max_len=$3 seeds=$4 corpus=build/linux-fuzz/$5
  mkdir -p "$corpus"
  echo "==> fuzzing with $fuzzer for ${for} s" >&2
  local log=build/linux-fuzz/$fuzzer.log
  if ! "build/linux-fuzz/fuzz/$fuzzer" -max_total_time="$for" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$PWD/build/linux-fuzz/" "$PWD/$corpus" "$PWD/$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "error: the fuzzer found a failing input (see $log)" >&2
    exit 1
  fi
  grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)" "$log" >&2
}

fuzz record_fuzzer $((seconds - reader_seconds - rerun_seconds)) 4096 fuzz/corpus corpus
# A recording of format version 2 or 3 begins with its tail: some 71 KB before the first block.
fuzz recording_fuzzer "$reader_seconds" 262144 fuzz/recordings recording-corpus
fuzz rerun_fuzzer "$rerun_seconds" 262144 fuzz/recordings rerun-corpus
