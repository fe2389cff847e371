#!/bin/sh
# Builds examples/host.c with the very command that its header and docs/host.md give, beside
# the library under its default name, and plays its matches: a whole one with direct calls,
# the start of one through the worker, and one recorded and re-run by pitchcraft-sim, as the
# guide tells a script writer to.
# Usage: play_example_host.sh linux|windows SOURCE-DIR LIBRARY SCRATCH-DIR EMULATOR SIM SIM-LIBRARY
# (EMULATOR "-" runs the program itself; SIM "-" skips the re-run).
set -eu
platform=$1 source=$2 library=$3 work=$4 emulator=$5 sim=$6 simLibrary=$7

case $platform in
  linux) label='Linux:' program=./host default=libpitchcraft.so ;;
  windows) label='Windows, with mingw-w64:' program=./host.exe default=Pitchcraft.dll ;;
  *) echo "unknown platform $platform" >&2; exit 2 ;;
esac
build=$(sed -n "s/^ \*   $label *//p" "$source/examples/host.c")
if [ -z "$build" ]; then
  echo "examples/host.c gives no build command after '$label'" >&2
  exit 1
fi
if ! grep -qxF "$build" "$source/docs/host.md"; then
  echo "docs/host.md does not give the build command of examples/host.c: $build" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
cp "$source/examples/host.c" "$library" "$work/"
[ "$(basename "$library")" = "$default" ] || mv "$work/$(basename "$library")" "$work/$default"
cd "$work"
# Any word of the compiler's is a warning the guide's readers would see.
if ! sh -c "$build" >compiler.txt 2>&1 || [ -s compiler.txt ]; then
  cat compiler.txt >&2
  echo "building examples/host.c with '$build' failed or warned" >&2
  exit 1
fi

run() {
  if [ "$emulator" = - ]; then "$program" "$@"; else "$emulator" "$program" "$@"; fi
}

# Prints the program's output without carriage returns; fails unless it exits with `status`
# and every pattern matches a whole line.
expect() {
  status=$1 patterns=$2
  shift 2
  actual=0
  run "$@" >out.txt 2>&1 || actual=$?
  tr -d '\r' <out.txt >lines.txt
  cat lines.txt
  if [ "$actual" -ne "$status" ]; then
    echo "host $*: exit status $actual, not $status" >&2
    exit 1
  fi
  while IFS= read -r pattern; do
    if ! grep -qx "$pattern" lines.txt; then
      echo "host $*: no line '$pattern'" >&2
      exit 1
    fi
  done <<EOF
$patterns
EOF
}

score='Team 0 [0-9]* - [0-9]* Team 1'
expect 0 "Full time after [0-9]* frames (3:00 of match time)
$score" --seed 3
expect 0 "Stopped after 100 frames (0:05 of match time)
$score" --worker --seed 3 --frames 100
expect 1 "host: cannot load missing-$default.*" "missing-$default"

if [ "$sim" != - ]; then
  expect 0 "Stopped after 300 frames (0:15 of match time)" --seed 3 --frames 300 --record match.rec
  "$sim" rerun match.rec --library "$simLibrary" --out rerun >rerun.txt
  cat rerun.txt
  grep -qx "300 steps, all matched" rerun.txt
fi
