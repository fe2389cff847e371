#!/bin/sh
# A match that `play` is playing, stopped by Ctrl+C at several moments (SIGINT, which a terminal
# sends on Linux and which wine hands to a Windows program as the console's CTRL_C_EVENT), in
# the direct and the worker mode: it ends within seconds with status 130 and a line that says what
# it kept. Stopped before its first step it leaves nothing; stopped in the match it keeps its
# working folder with the log and the replay so far, marked by stopped.txt, and a recording that
# re-runs every step it holds; the next run notes the kept folder as left by a run that did not
# finish. No folder is left under its final name, and no process of the match is left.
# Usage: play_interrupt.sh SCRATCH-DIR PROGRAM LIBRARY [EMULATOR]
set -eu
. "$(dirname "$0")/stop_support.sh"
work=$1 program=$2 library=$3 emulator=${4:-}

rm -rf "$work"
mkdir -p "$work/runs é"
cd "$work/runs é"
token=playstop$$  # in every folder name, so that this test's processes are told from any other

# Waits up to a minute until `$1` exists.
wait_for() {
  i=0
  while [ ! -e "$1" ]; do
    i=$((i + 1))
    if [ $i -gt 600 ]; then
      fail "after a minute, $1 does not exist: $(cat "$out.err")"
      return 1
    fi
    sleep 0.1
  done
}

# Sends SIGINT and waits up to 30 s for the end: never a hang. Sets code.
interrupt() {
  kill -INT "$pid"
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
      fail "$case_name: play still runs 30 s after Ctrl+C"
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  code=0
  wait "$pid" || code=$?
}

# CASE MODE DELAY: a match of MODE stopped DELAY seconds after its working folder appeared, so
# that the program runs: under wine a Ctrl+C while wine still starts the process ends it before
# the program can see it.
stop_match() {
  case_name="$1 ($2, $3)"
  out="$1 $token"
  $emulator "$program" play --library "$library" --mode "$2" --players 11 --end-mode never --max-minutes 600 \
    --quiet --record "$1.rec" --out "$out" >"$out.out" 2>"$out.err" &
  pid=$!
  wait_for ".$out.incomplete" || return 0
  sleep "$3"
  interrupt
  [ $code -eq 130 ] || fail "$case_name: play exited with $code, not 130: $(cat "$out.err")"
  [ ! -e "$out" ] || fail "$case_name: a stopped match left a folder under its final name"
  if [ -e ".$out.incomplete" ]; then
    grep -q "stopped by Ctrl+C .*: the match so far, its log (Pitchcraft.log) and its replay (replay.jsonl), is kept in .*\.$out\.incomplete, marked by stopped.txt; the recording .*$1\.rec holds every step played" \
      "$out.err" || fail "$case_name: what was kept is not said: $(cat "$out.err")"
    grep -q "^This match was stopped by Ctrl+C " ".$out.incomplete/stopped.txt" ||
      fail "$case_name: no stopped.txt in the kept folder: $(ls -A ".$out.incomplete")"
    [ -s ".$out.incomplete/Pitchcraft.log" ] || fail "$case_name: the kept folder has no log"
  else
    grep -q "stopped by Ctrl+C before the match began: nothing is left" "$out.err" ||
      fail "$case_name: the stop before the match is not said: $(cat "$out.err")"
    [ ! -e "$1.rec" ] || fail "$case_name: a match stopped before it began left a recording"
  fi
  i=0
  while [ -n "$(processes_with "$token")" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
      fail "$case_name: processes are left behind: $(processes_with "$token")"
      break
    fi
    sleep 0.1
  done
}

stop_match "direct early" direct 0
stop_match "direct middle" direct 0.7
stop_match "direct later" direct 1.8
stop_match "worker early" worker 0.3
stop_match "worker later" worker 2.5

# The recording of a stopped match re-runs every step it holds. Named by its absolute path, which
# begins with / (under wine a Unix path, which CLI11 took on Windows for an option /NAME), and
# once after --, which ends the options.
for form in plain dashes; do
  code=0
  if [ $form = plain ]; then
    $emulator "$program" rerun "$PWD/worker later.rec" --library "$library" --out "rerun $form $token" \
      >rerun.out 2>rerun.err || code=$?
  else
    $emulator "$program" rerun --library "$library" --out "rerun $form $token" -- "$PWD/worker later.rec" \
      >rerun.out 2>rerun.err || code=$?
  fi
  [ $code -eq 0 ] || fail "the stopped match's recording re-ran ($form) with status $code: $(cat rerun.out rerun.err)"
  grep -q " steps, all matched" rerun.out || fail "the stopped match's recording did not match ($form): $(cat rerun.out)"
done

# A run beside the kept folders notes them.
code=0
$emulator "$program" play --library "$library" --players 1 --end-mode 2 --max-minutes 0.1 --no-replay --quiet \
  --out "beside $token" 2>beside.err || code=$?
[ $code -eq 0 ] || fail "a play beside the stopped ones failed: $(cat beside.err)"
grep -q "note: .*\.worker later $token\.incomplete was left by a run that did not finish" beside.err ||
  fail "a run beside a stopped match does not note its folder: $(cat beside.err)"

[ $status -eq 0 ] && echo "matches stopped by Ctrl+C ended with 130, said what they kept and left nothing unnoted"
exit $status
