#!/bin/sh
# Records a seeded match with the shipped DLL under wine, driven through the worker's handshake
# by a host with the scripted person, then re-runs it natively: the Linux library and
# pitchcraft-sim of the native build tree, with direct calls. Every step must match, and the
# log entries that the steps wrote must be the same bytes in both logs.
# Usage: rerun_windows_recording.sh NATIVE-TREE EMULATOR WINDOWS-PROGRAM SCRATCH-DIR
set -eu
native=$1 emulator=$2 windows=$3 work=$4
sim=$native/pitchcraft-sim
library=$native/libpitchcraft.so
compare=$native/tests/sim/pitchcraft_compare_step_logs
for program in "$sim" "$library" "$compare"; do
  if [ ! -e "$program" ]; then
    echo "not found: $program (build the linux-debug preset first)" >&2
    exit 1
  fi
done

rm -rf "$work"
mkdir -p "$work/windows"
# The DLL sits beside the program, as in a game folder; the log and the recording land here.
(cd "$work/windows" && "$emulator" "$windows" Pitchcraft.dll match.rec)

out=$("$sim" rerun "$work/windows/match.rec" --library "$library" --out "$work/rerun") || {
  echo "$out" >&2
  echo "the native re-run of the Windows recording departed or failed" >&2
  exit 1
}
echo "$out"
echo "$out" | grep -q "steps, all matched$"
"$compare" "$work/windows/match.rec" "$work/windows/Pitchcraft.log" "$work/rerun/Pitchcraft.log"
