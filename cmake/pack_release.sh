#!/usr/bin/env bash
# Packs the players' release: each FILE as NAME/DEST in the zip, the .txt files with the CR LF
# line ends that every Notepad shows. Two builds of one commit make the same zip byte for byte:
# its entries in one order, each dated by the commit's time (the second line of INFO), with no
# owner, permissions or other extra fields.
# Usage: pack_release.sh ZIP NAME INFO STAGE-DIR DEST=FILE...
set -euo pipefail
zip=$1 name=$2 info=$3 stage=$4
shift 4

rm -rf "$stage"
for pair in "$@"; do
  dest=$stage/$name/${pair%%=*} file=${pair#*=}
  mkdir -p "$(dirname "$dest")"
  case $dest in
    *.txt) sed 's/\r*$/\r/' "$file" >"$dest" ;;
    *) cp "$file" "$dest" ;;
  esac
done
epoch=$(sed -n 2p "$info")
find "$stage/$name" -type f -exec chmod 644 {} + -exec touch -d "@$epoch" {} +
rm -f "$zip"
mkdir -p "$(dirname "$zip")"
# zip stores a local time: UTC, so that the dates do not depend on the machine's zone.
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$zip" -@)
