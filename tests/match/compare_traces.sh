#!/bin/sh
# Plays the seeded scenarios with the native build and with the Windows build under wine, and
# compares their traces (the record after every step, then the log file) byte for byte.
# Usage: compare_traces.sh NATIVE-PROGRAM EMULATOR WINDOWS-PROGRAM SCRATCH-DIR
set -eu
native=$1 emulator=$2 windows=$3 work=$4
step_bytes=1076  # the step code and the 1072 bytes of the record

if [ ! -x "$native" ]; then
  echo "native trace program not found: $native (build the linux-debug preset first)" >&2
  exit 1
fi

compare() {
  scenario=$1
  dir=$work/$scenario
  rm -rf "$dir"
  mkdir -p "$dir/native" "$dir/windows"
  (cd "$dir/native" && "$native" "$scenario" trace.bin)
  (cd "$dir/windows" && "$emulator" "$windows" "$scenario" trace.bin)

  a=$dir/native/trace.bin
  b=$dir/windows/trace.bin
  if cmp -s "$a" "$b"; then
    echo "$scenario: traces identical: $(wc -c <"$a") bytes"
    return 0
  fi
  first=$(cmp -l "$a" "$b" 2>/dev/null | head -n 1 | awk '{print $1}')
  if [ -z "$first" ]; then
    echo "$scenario: traces differ in length: $(wc -c <"$a") native, $(wc -c <"$b") windows" >&2
  else
    at=$((first - 1))
    echo "$scenario: traces differ at byte $at: step $((at / step_bytes + 1)), byte $((at % step_bytes - 4)) of the record" \
         "(negative: the step code; past the steps: the log). Is the native build up to date?" >&2
  fi
  return 1
}

compare walk && compare match
