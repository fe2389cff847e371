#!/bin/sh
# Records a seeded match with the shipped DLL under wine, driven through the worker's handshake
# by a host with the scripted person, then re-runs it natively: the Linux library and
# pitchcraft-sim of the native build tree, with direct calls. Every step must match, and the
# log entries that the steps wrote must be the same bytes in both logs.
# Then the same with a DLL that crashes in step CRASH-STEP: the process dies, and its recording
# holds every step up to and including that one; the native re-run with the Linux library runs
# them all (status 3: the file ends early), and with the Linux library that crashes alike it
# names that step as the crash reproduced.
# Usage: rerun_windows_recording.sh NATIVE-TREE EMULATOR WINDOWS-PROGRAM SCRATCH-DIR CRASHING-DLL CRASH-STEP
set -eu
native=$1 emulator=$2 windows=$3 work=$4 crashing=$5 crash_step=$6
sim=$native/pitchcraft-sim
library=$native/libpitchcraft.so
crashing_library=$native/tests/sim/libpitchcraft_crashing.so
compare=$native/tests/sim/pitchcraft_compare_step_logs
for program in "$sim" "$library" "$crashing_library" "$compare"; do
  if [ ! -e "$program" ]; then
    echo "not found: $program (build the linux-debug preset first)" >&2
    exit 1
  fi
done

rm -rf "$work"
mkdir -p "$work/windows" "$work/crashing"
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

# rerun LIBRARY TEXT...: the crashed recording re-run natively ends with status 3 and says each TEXT.
rerun() {
  lib=$1
  shift
  status=0
  out=$("$sim" rerun "$work/crashing/match.rec" --library "$lib" --out "$work/rerun-$(basename "$lib")" 2>&1) ||
    status=$?
  echo "$out"
  if [ "$status" -ne 3 ]; then
    echo "the re-run with $lib ended with status $status, not 3" >&2
    exit 1
  fi
  for text in "$@"; do
    echo "$out" | grep -qF "$text" || { echo "the re-run with $lib does not say: $text" >&2; exit 1; }
  done
}
cp "$crashing" "$work/crashing/"
# Without wine's debugger, which would only print the crash at length.
if (cd "$work/crashing" && WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winedbg.exe=d" \
      "$emulator" "$windows" "$(basename "$crashing")" match.rec >crash.txt 2>&1); then
  echo "the crashing DLL did not crash" >&2
  exit 1
fi
rerun "$library" "$((crash_step - 1)) steps, all matched" \
  "step $crash_step, in which the recording's process died, ran to its end in this library"
rerun "$crashing_library" "step $crash_step of $crash_step crashed the library" "the crash is reproduced"
