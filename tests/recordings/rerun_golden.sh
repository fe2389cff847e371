#!/bin/sh
# Re-runs every golden recording of a folder with one program, each in a folder of its own under
# SCRATCH-DIR (the library writes its log there): `COMMAND... NAME.rec` must exit with 0 and say
# "N steps, all matched", with no note that the file ends before its end mark.
# Usage: rerun_golden.sh RECORDINGS-DIR SCRATCH-DIR COMMAND...
set -eu
recordings=$1 work=$2
shift 2

rm -rf "$work"
mkdir -p "$work"
status=0 count=0
for file in "$recordings"/*.rec; do
  [ -e "$file" ] || break
  name=$(basename "$file" .rec)
  count=$((count + 1))
  mkdir "$work/$name"
  cp "$file" "$work/$name/"
  if out=$(cd "$work/$name" && "$@" "$name.rec" 2>&1) && echo "$out" | grep -q '^[0-9]* steps, all matched' &&
    ! echo "$out" | grep -q '^Note: '; then
    echo "$name: $(echo "$out" | grep '^[0-9]* steps, all matched' | tr -d '\r')"
  else
    echo "$out" >&2
    echo "$name: the re-run departs from the recording, or fails" >&2
    status=1
  fi
done
if [ "$count" -eq 0 ]; then
  echo "no recordings in $recordings" >&2
  exit 1
fi
exit "$status"
