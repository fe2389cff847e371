#!/usr/bin/env bash
# Makes the golden recordings of this folder anew with the library as it is now (README.md says
# what each holds). Only for a deliberate change of the library's behaviour, in a commit that
# says so: the test command re-runs them on every platform to show that nothing else changed.
# Usage: tests/recordings/regenerate.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/build.sh
build_preset linux-debug pitchcraft_record_golden
recorder=$PWD/build/linux-debug/tests/recordings/pitchcraft_record_golden

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f tests/recordings/*.rec
for name in $("$recorder" --list); do
  mkdir "$work/$name"
  (cd "$work/$name" && "$recorder" "$name" "$name.rec")
  mv "$work/$name/$name.rec" tests/recordings/
done
wc -c tests/recordings/*.rec
