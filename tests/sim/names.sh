#!/bin/sh
# Paths keep their letters: the program and its library in a folder like a player's
# (C:\Games\Mods\José's Pitchcraft Ω), run from a folder with spaces and letters of several
# scripts, play a match recorded into a file of such a name and re-run it, each into its
# default run folder, whose name keeps the recording's letters. On Windows the recording's path
# reaches the library as narrow text, which holds every letter only in the UTF-8 code page that
# the program's manifest asks for.
# Usage: names.sh SCRATCH-DIR PROGRAM LIBRARY [EMULATOR]
set -eu
work=$1 program=$2 library=$3 emulator=${4:-}

rm -rf "$work"
game="$work/Games/Mods/José's Pitchcraft Ω"
here="$work/Documents ü 日本"
mkdir -p "$game" "$here"
cp "$program" "$library" "$game/"
cd "$here"
sim="$game/$(basename "$program")"
status=0
fail() {
  echo "$*" >&2
  status=1
}

if ! $emulator "$sim" play --seed 7 --players 3 --end-mode 2 --fps 10 --quiet --record "partie é Ω.rec" >play.out 2>&1; then
  fail "play failed: $(cat play.out)"
fi
[ -f "partie é Ω.rec" ] || fail "no recording named 'partie é Ω.rec': $(ls)"
ls runs | grep -q '^match-seed7-[0-9]\{8\}-[0-9]\{6\}$' || fail "play's run folder: $(ls runs)"

if ! $emulator "$sim" rerun "partie é Ω.rec" >rerun.out 2>&1; then
  fail "rerun failed: $(cat rerun.out)"
fi
tr -d '\r' <rerun.out | grep -q "steps, all matched$" || fail "the re-run departed: $(cat rerun.out)"
ls runs | grep -q '^rerun-partie é Ω-[0-9]\{8\}-[0-9]\{6\}$' || fail "rerun's run folder: $(ls runs)"
folder=$(ls runs | grep '^rerun-')
[ -f "runs/$folder/replay.html" ] || fail "rerun's folder holds no replay: $(ls "runs/$folder")"
tr -d '\r' <rerun.out | grep -qF "$folder" || fail "rerun names its folder otherwise: $(cat rerun.out)"

[ $status -eq 0 ] && echo "play and rerun in '$here' with the program in '$game': $(ls runs | tr '\n' ' ')"
exit $status
