#!/bin/sh
# pitchcraft-sim.exe with Pitchcraft.dll, as shipped, under wine against pitchcraft-sim with
# libpitchcraft.so: the same seeded matches give the same replay.jsonl and Pitchcraft.log byte
# for byte, the same report.json but for its timing and paths (with the worker thread, whose
# log names the thread, the replay and the report), and a batch the same
# summary.json but for its timing and folder; each re-runs the other's recording of a match. The Windows program sits in a folder like a game's
# (spaces, parentheses, an accent), loads the DLL beside it by default, and runs from a folder
# with spaces and non-ASCII letters.
# Usage: compare_sim.sh NATIVE-BUILD-DIR EMULATOR WINDOWS-BUILD-DIR SCRATCH-DIR
set -eu
native=$1 emulator=$2 windows=$3 work=$4

for f in "$native/pitchcraft-sim" "$native/libpitchcraft.so" "$windows/pitchcraft-sim.exe" "$windows/Pitchcraft.dll"; do
  if [ ! -f "$f" ]; then
    echo "not found: $f (build the linux-debug and the windows presets first)" >&2
    exit 1
  fi
done

rm -rf "$work"
game="$work/Program Files (x86)/José's game"
runs="$work/runs ü é"
mkdir -p "$game" "$runs/native" "$runs/windows"
cp "$windows/pitchcraft-sim.exe" "$windows/Pitchcraft.dll" "$game/"

# The report's timing and files are its last two members; the summary's are one line each.
deterministic_report() { sed '/^  "timing": {/,$d' "$1"; }
deterministic_summary() { grep -v -e '^  "meanStepMicroseconds": ' -e '^  "folder": ' "$1"; }

same() {
  if cmp -s "$2" "$3"; then
    echo "$1: identical ($(wc -c <"$2") bytes)"
  else
    echo "$1: differs" >&2
    diff "$2" "$3" | head -n 20 >&2 || true
    status=1
  fi
}

# One command on both: OUT is the run folder's name (with a space and an accent).
both() {
  out=$1
  shift
  (cd "$runs/native" && "$native/pitchcraft-sim" "$@" --library "$native/libpitchcraft.so" --out "$out") \
    >"$runs/native.log" 2>&1 &
  if ! (cd "$runs/windows" && "$emulator" "$game/pitchcraft-sim.exe" "$@" --out "$out") >"$runs/windows.log" 2>&1; then
    cat "$runs/windows.log" >&2
    echo "the Windows program failed: $*" >&2
    wait || true
    exit 1
  fi
  if ! wait; then
    cat "$runs/native.log" >&2
    echo "the native program failed: $*" >&2
    exit 1
  fi
}

# With the worker the log holds the thread's identifier and, on Windows, the loader's thread
# entries: only the log's entry count differs then.
compare_match() {
  n=$runs/native/$1 w=$runs/windows/$1 what="timing and files"
  same "$1/replay.jsonl" "$n/replay.jsonl" "$w/replay.jsonl"
  log_entries='^$'
  case ${2:-} in
    worker)
      what="$what, log entries"
      log_entries='^    "entries": '
      ;;
    recorded)  # the recording's entry names its path, which differs
      LC_ALL=C sed 's/\(pitchcraftRecordInputs: recording into \).*/\1FILE/' "$n/Pitchcraft.log" >"$n/log.part"
      LC_ALL=C sed 's/\(pitchcraftRecordInputs: recording into \).*/\1FILE/' "$w/Pitchcraft.log" >"$w/log.part"
      same "$1/Pitchcraft.log but the recording's path" "$n/log.part" "$w/log.part"
      ;;
    *) same "$1/Pitchcraft.log" "$n/Pitchcraft.log" "$w/Pitchcraft.log" ;;
  esac
  deterministic_report "$n/report.json" | grep -v "$log_entries" >"$n/report.part"
  deterministic_report "$w/report.json" | grep -v "$log_entries" >"$w/report.part"
  same "$1/report.json without $what" "$n/report.part" "$w/report.part"
}

status=0
both "direct é" play --seed 7 --players 5 --end-mode 2 --fps 10 --quiet
compare_match "direct é"
both "worker é" play --seed 8 --players 3 --end-mode 2 --max-minutes 1 --fps 10 --mode worker --quiet
compare_match "worker é" worker
both "batch é" batch --seed 40 --matches 3 --jobs 2 --players 5 --end-mode 2 --fps 10 --replays
for m in match-0001-seed40 match-0002-seed41 match-0003-seed42; do compare_match "batch é/$m"; done
deterministic_summary "$runs/native/batch é/summary.json" >"$runs/native/summary.part"
deterministic_summary "$runs/windows/batch é/summary.json" >"$runs/windows/summary.part"
same "batch é/summary.json without timing and folder" "$runs/native/summary.part" "$runs/windows/summary.part"
grep -q '"ran": 3' "$runs/windows/batch é/summary.json" || { echo "the batch did not run 3 matches" >&2; status=1; }

# Each program re-runs the other's recording of the same match, every step matching.
both "recorded é" play --seed 9 --players 3 --end-mode 2 --fps 10 --record "match é.rec" --quiet
compare_match "recorded é" recorded
rerun() {
  if ! out=$("$@" 2>&1) || ! printf '%s\n' "$out" | tr -d '\r' | grep -q "steps, all matched$"; then
    printf '%s\n' "$out" >&2
    echo "the re-run departed or failed: $*" >&2
    status=1
  fi
}
rerun "$native/pitchcraft-sim" rerun "$runs/windows/match é.rec" --library "$native/libpitchcraft.so" \
  --out "$runs/native/rerun é"
(cd "$runs/windows" && rerun "$emulator" "$game/pitchcraft-sim.exe" rerun "../native/match é.rec" --out "rerun é")

# The Windows paths in the report name the folders as they are.
if ! grep -q 'runs ü é\\\\windows\\\\direct é\\\\replay.html' "$runs/windows/direct é/report.json"; then
  echo "report.json names the viewer's path wrongly:" >&2
  grep '"viewer"' "$runs/windows/direct é/report.json" >&2
  status=1
fi
exit $status
