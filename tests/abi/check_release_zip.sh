#!/usr/bin/env bash
# Checks the players' release zip (scripts/package.sh): one folder of the zip's name holding
# exactly the shipped Pitchcraft.dll and pitchcraft-sim.exe, docs/record.md and a README.txt
# that names the version.
# Usage: check_release_zip.sh CMAKE ZIP SHIPPED-DIR SOURCE-DIR VERSION SCRATCH-DIR
set -euo pipefail
cmake=$1 zip=$2 shipped=$3 source=$4 version=$5 work=$6

if [[ ! -f $zip ]]; then
  echo "no release zip: $zip (make it with scripts/package.sh)"
  exit 1
fi
name=$(basename "$zip" .zip)
expected="$name/ $name/Pitchcraft.dll $name/README.txt $name/docs/ $name/docs/record.md $name/pitchcraft-sim.exe"
entries=$("$cmake" -E tar tf "$zip" | sort | tr '\n' ' ' | sed 's/ $//')
status=0
if [[ $entries != "$expected" ]]; then
  echo "entries: $entries"
  echo "expected: $expected"
  status=1
fi
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && "$cmake" -E tar xf "$zip")
for f in Pitchcraft.dll pitchcraft-sim.exe; do
  cmp -s "$shipped/$f" "$work/$name/$f" || { echo "$f is not the shipped one (run scripts/package.sh again)"; status=1; }
done
cmp -s "$source/docs/record.md" "$work/$name/docs/record.md" || { echo "docs/record.md differs"; status=1; }
grep -q "^Pitchcraft $version for Windows" "$work/$name/README.txt" || { echo "README.txt does not name $version"; status=1; }
[[ $status -eq 0 ]] && echo "$zip: $entries"
exit $status
