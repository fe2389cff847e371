#!/bin/sh
# A batch or a re-run stopped by Ctrl+C leaves no process behind. A batch: SIGINT, which a terminal sends on
# Linux and which wine hands to a Windows program as the console's CTRL_C_EVENT, ends the running
# matches, removes their half-written folders, keeps the finished ones marked by stopped.txt (a
# match whose folder was complete as the stop came among them) and says so; on Linux SIGTERM and
# SIGHUP do the same with their own exit status, and a process that a match started goes with
# it; SIGKILL, which no program can catch, takes the matches with it too (their job object on
# Windows, the parent-death signal on Linux), and the folder it leaves is reported later as left
# by a run that did not finish, neither as a run in progress nor as a result. A re-run ends the
# process it watches and removes that process's unfinished folder and its own scratch folder.
# The matches that a stop must end hang (the stand-in's seeds 17 and 23): one left alive is
# still there when the wait for it runs out.
# Usage: interrupt.sh SCRATCH-DIR PROGRAM LIBRARY STUB-LIBRARY [EMULATOR]
set -eu
. "$(dirname "$0")/stop_support.sh"
work=$1 program=$2 library=$3 stub=$4 emulator=${5:-}

rm -rf "$work"
mkdir -p "$work/runs é"
cd "$work/runs é"
token=stop$$  # in every folder name, so that this test's processes are told from any other

# Starts a batch in the background: batch_pid, and its standard error in $out.err.
start_batch() {
  out=$1
  shift
  $emulator "$program" batch --out "$out" "$@" 2>"$out.err" &
  batch_pid=$!
}

# Waits up to a minute until `$1` holds $2 entries matching the pattern $3.
wait_for_entries() {
  i=0
  while [ "$(find "$1" -maxdepth 1 -name "$3" 2>/dev/null | wc -l)" -lt "$2" ]; do
    i=$((i + 1))
    if [ $i -gt 600 ]; then
      fail "after a minute, $1 still does not hold $2 entries named $3:"
      ls -la "$1" >&2 || true
      cat "$out.err" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Waits up to ten seconds until no process of `$1` runs; ends any left then.
expect_no_matches() {
  i=0
  while [ -n "$(processes_with "$1" none)" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
      left=$(processes_with "$1" none)
      fail "$2: match processes are left behind: $left"
      # Ended here, or they would hold the test's output open and ctest would wait for them.
      kill -KILL $left 2>/dev/null || true
      return
    fi
    sleep 0.1
  done
}

# SIGINT to the batch, as a terminal sends on Ctrl+C: it exits with 130, its matches with it.
interrupt() {
  kill -INT "$batch_pid"
  code=0
  wait "$batch_pid" || code=$?
  [ $code -eq 130 ] || fail "$1: the stopped batch exited with $code, not 130"
  expect_no_matches "$token" "$1"
}

# 1. SIGINT while three real matches run: none finished, so nothing is left.
out="long $token é"
start_batch "$out" --library "$library" --matches 6 --jobs 3 --players 5 --end-mode never --max-minutes 600
wait_for_entries ".$out.incomplete" 3 ".match-*.incomplete"
[ "$(processes_with "$token" "$batch_pid" | wc -l)" -eq 3 ] || fail "not 3 match processes: $(processes_with "$token" "$batch_pid")"
interrupt "SIGINT"
grep -q "stopped by Ctrl+C: the 3 running matches were ended and their folders removed; no match had finished, so nothing is left" \
  "$out.err" || fail "the stop is not reported: $(cat "$out.err")"
[ ! -e "$out" ] && [ ! -e ".$out.incomplete" ] || fail "the stopped batch left a folder"

# 2. SIGINT while one match hangs (the stand-in's seed 23, with a process of its own on Linux)
# and five have finished: those are kept, marked. On Linux the process of seed 27 has not ended
# yet (it hangs on its way out), but its folder is complete: it counts as finished.
out="partly $token"
start_batch "$out" --library "$stub" --matches 6 --jobs 6 --seed 22 --players 2 --end-mode 2 --max-minutes 0.5
wait_for_entries ".$out.incomplete" 5 "match-*-seed*[0-9]"
interrupt "SIGINT with finished matches"
grep -q "stopped by Ctrl+C: the running match was ended and its folder removed; 5 of 6 matches had finished; they are in .*\.$out\.incomplete, marked by stopped.txt" \
  "$out.err" || fail "the partial stop is not reported: $(cat "$out.err")"
left=$(cd ".$out.incomplete" && ls -A | tr '\n' ' ')
[ "$left" = "match-0001-seed22 match-0003-seed24 match-0004-seed25 match-0005-seed26 match-0006-seed27 stopped.txt " ] ||
  fail "the stopped batch's folder holds: $left"
grep -q "^This batch was stopped by Ctrl+C before it finished: 5 of 6 matches had finished" ".$out.incomplete/stopped.txt" ||
  fail "stopped.txt: $(cat ".$out.incomplete/stopped.txt")"

# SIGTERM and SIGHUP (a closed terminal) on Linux, each with its exit status, while a match hangs
# that has started a process of its own (the stand-in's seed 23): both end.
if [ -z "$emulator" ]; then
  for stop in "TERM 143 SIGTERM" "HUP 129 SIGHUP (its terminal was closed)"; do
    signal=${stop%% *} rest=${stop#* }
    expected=${rest%% *} name=${rest#* }
    out="$signal $token"
    start_batch "$out" --library "$stub" --matches 1 --seed 23 --players 2 --end-mode 2 --max-minutes 0.5
    wait_for_entries ".$out.incomplete" 1 ".match-0001-seed23.incomplete"
    i=0
    while [ "$(processes_with "$token" "$batch_pid" | wc -l)" -lt 2 ] && [ $i -lt 600 ]; do
      i=$((i + 1))
      sleep 0.1
    done
    [ "$(processes_with "$token" "$batch_pid" | wc -l)" -eq 2 ] ||
      fail "SIG$signal: not the match and its own process: $(processes_with "$token" "$batch_pid")"
    kill -"$signal" "$batch_pid"
    code=0
    wait "$batch_pid" || code=$?
    [ $code -eq "$expected" ] || fail "SIG$signal: the stopped batch exited with $code, not $expected"
    expect_no_matches "$token" "SIG$signal"
    grep -qF "stopped by $name: the running match was ended and its folder removed; no match had finished, so nothing is left" \
      "$out.err" || fail "SIG$signal: the stop is not reported: $(cat "$out.err")"
    [ ! -e "$out" ] && [ ! -e ".$out.incomplete" ] || fail "SIG$signal: the stopped batch left a folder"
  done
fi

# 3. SIGKILL: the matches end with the batch, one that hangs among them (seed 17; a process of
# a match's own, which only the system could end, has no place here); the batch's folder is
# then reported as unfinished.
out="killed $token"
start_batch "$out" --library "$stub" --matches 3 --jobs 3 --seed 15 --players 2 --end-mode 2 --max-minutes 0.5
wait_for_entries ".$out.incomplete" 2 "match-*-seed*[0-9]"
wait_for_entries ".$out.incomplete" 1 ".match-0003-seed17.incomplete"
kill -KILL "$batch_pid"
wait "$batch_pid" || true
expect_no_matches "$token" "after SIGKILL"
code=0
$emulator "$program" batch --library "$library" --matches 1 --out "$out" 2>again.err || code=$?
[ $code -eq 1 ] || fail "a batch into the killed one's folder exited with $code, not 1"
grep -q "was begun by an earlier run that did not finish (it failed or was stopped)" again.err ||
  fail "the killed batch's folder is not recognised: $(cat again.err)"
code=0
$emulator "$program" play --library "$library" --players 1 --end-mode 2 --max-minutes 0.1 --no-replay --quiet --out other \
  2>play.err || code=$?
[ $code -eq 0 ] || fail "a play beside it failed: $(cat play.err)"
grep -q "note: .*\.$out\.incomplete was left by a run that did not finish" play.err ||
  fail "a run beside it does not report it: $(cat play.err)"

# 4. SIGINT while a re-run runs, once its watched process has begun the run's folder.
recording="long $token.rec"
$emulator "$program" play --library "$library" --players 5 --end-mode never --max-minutes 30 --no-replay --quiet \
  --record "$recording" --out recorded 2>record.err || fail "the recording failed: $(cat record.err)"
mkdir scratch
out="rerun $token"
TMPDIR="$PWD/scratch" $emulator "$program" rerun "$recording" --library "$library" --out "$out" >rerun.out 2>rerun.err &
batch_pid=$!
wait_for_entries . 1 ".$out.incomplete"
interrupt "SIGINT of a re-run"
grep -q "stopped by Ctrl+C: the re-run was ended and its unfinished folder removed before it finished" rerun.err ||
  fail "the re-run's stop is not reported: $(cat rerun.err)"
[ ! -e "$out" ] && [ ! -e ".$out.incomplete" ] || fail "the stopped re-run left its folder"
# Under wine the scratch folder is in the Windows temporary folder, which TMPDIR does not set.
[ -n "$emulator" ] || [ -z "$(ls -A scratch)" ] || fail "the stopped re-run left its scratch folder: $(ls -A scratch)"

# 5. SIGINT while the re-run's process has made the run's folder and not yet named it to the
# watcher (held there until the stop lets it go): the watcher reads the name once the process is
# ended, and so removes the folder.
out="unnamed $token"
rm -f named.go
$emulator "$program" rerun "$recording" --library "$library" --out "$out" --hold-naming-until named.go \
  >rerun.out 2>rerun.err &
batch_pid=$!
wait_for_entries . 1 ".$out.incomplete"
interrupt "SIGINT of a re-run before it names its folder"
grep -q "stopped by Ctrl+C: the re-run was ended and its unfinished folder removed before it finished" rerun.err ||
  fail "the re-run stopped before naming its folder: $(cat rerun.err)"
[ ! -e "$out" ] && [ ! -e ".$out.incomplete" ] || fail "the re-run stopped before naming its folder left it"

[ $status -eq 0 ] && echo "stopped batches and re-runs left no process behind, and their folders were told apart"
exit $status
