#!/usr/bin/env bash
# Two builds of one commit in two folders give the same release zip byte for byte: the source as
# it is now (its tracked files) is copied into another folder, whose path differs in length and
# holds a space, built there from nothing by scripts/package.sh, and the zip compared with this
# tree's. The copy has no git: it is given this tree's commit and the commit's time.
# Usage: check_reproducible.sh SOURCE-DIR
set -euo pipefail
source=$(cd "$1" && pwd)
zip=$(sed -n 's/^PITCHCRAFT_RELEASE_ZIP=//p' "$source/build/windows/release-zip.txt")
info=$source/build/windows/release-commit.txt
if [[ ! -f $zip || ! -f $info ]]; then
  echo "no release zip in $source (make it with scripts/package.sh)" >&2
  exit 1
fi
work=$source/build/reproduce
copy="$work/another Pitchcraft"
rm -rf "$work"
mkdir -p "$copy"
(cd "$source" && git ls-files -z | while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  xargs -0 cp --parents -t "$copy")

export PITCHCRAFT_COMMIT SOURCE_DATE_EPOCH
PITCHCRAFT_COMMIT=$(sed -n 1p "$info")
SOURCE_DATE_EPOCH=$(sed -n 2p "$info")
if ! "$copy/scripts/package.sh" >"$work/package.log" 2>&1; then
  cat "$work/package.log" >&2
  echo "the second build failed" >&2
  exit 1
fi
other=$copy/dist/$(basename "$zip")
if cmp -s "$zip" "$other"; then
  echo "$(basename "$zip"): the same $(wc -c <"$zip") bytes from $source and from $copy"
  rm -rf "$work"
  exit 0
fi
echo "$(basename "$zip") differs between $source and $copy:" >&2
mkdir -p "$work/a" "$work/b"
(cd "$work/a" && unzip -q "$zip") && (cd "$work/b" && unzip -q "$other")
diff -rq "$work/a" "$work/b" >&2 || true
zipinfo -v "$zip" >"$work/a.info" && zipinfo -v "$other" >"$work/b.info"
diff "$work/a.info" "$work/b.info" | head -n 20 >&2 || true
exit 1
