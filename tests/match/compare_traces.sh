#!/bin/sh
# Runs a program of the native build and the same program of another build (Windows under
# wine, WebAssembly in node) on each scenario, and compares their output files byte for byte:
# the match traces (the record after every step, then the log file) or the math probe's hashes.
# Usage: compare_traces.sh NATIVE-PROGRAM EMULATOR OTHER-PROGRAM SCRATCH-DIR NAME SCENARIO...
set -eu
native=$1 emulator=$2 other=$3 work=$4 name=$5
shift 5
step_bytes=1076  # of a match trace: the step code and the 1072 bytes of the record

if [ ! -x "$native" ]; then
  echo "native program not found: $native (build the linux-debug preset first)" >&2
  exit 1
fi

compare() {
  scenario=$1
  dir=$work/$scenario
  rm -rf "$dir"
  mkdir -p "$dir/native" "$dir/$name"
  (cd "$dir/native" && "$native" "$scenario" trace.bin)
  (cd "$dir/$name" && "$emulator" "$other" "$scenario" trace.bin)

  a=$dir/native/trace.bin
  b=$dir/$name/trace.bin
  if cmp -s "$a" "$b"; then
    echo "$scenario: identical: $(wc -c <"$a") bytes"
    return 0
  fi
  first=$(cmp -l "$a" "$b" 2>/dev/null | head -n 1 | awk '{print $1}')
  if [ -z "$first" ]; then
    echo "$scenario: outputs differ in length: $(wc -c <"$a") native, $(wc -c <"$b") $name" >&2
  else
    at=$((first - 1))
    echo "$scenario: outputs differ at byte $at (of a match trace: step $((at / step_bytes + 1)), byte" \
         "$((at % step_bytes - 4)) of the record; negative: the step code; past the steps: the log)." \
         "Is the native build up to date?" >&2
  fi
  return 1
}

status=0
for scenario in "$@"; do
  compare "$scenario" || status=1
done
exit "$status"
