#!/bin/sh
# Keeps a tree's layers one-way: the library's (src/) and pitchcraft-sim's (sim/).
# The layer rule (the tree's CMakeLists.txt points here): the folders of a tree are layers in the
# order of their add_subdirectory lines in its CMakeLists.txt, lowest first; a file may use its
# own folder and the folders listed before it, never one listed after it. Checked twice:
#   - includes: every #include "PREFIXfolder/..." of a file in the tree;
#   - calls: every symbol an object file of the tree needs that the tree itself defines must be
#     defined in the object's folder or one listed before it (the record's classes declare
#     methods that several folders define, so a call can run upward without an include).
# Usage: check_layers.sh DIR INCLUDE_PREFIX OBJECT_FILE...   (src/ is included as "folder/...",
# so its prefix is ""; sim/ as "sim/folder/...")
#
# check_layers.sh --front-ends ROOT keeps the trees one-way: src <- host <- {sim, web, python}.
# The library includes none of the others, the host no front end, and no front end another:
# what two of them need belongs in host/.
set -eu

if [ "$1" = "--front-ends" ]; then
  root=$2
  failed=0
  front_ends="sim web python"
  for tree in src host $front_ends; do
    [ -d "$root/$tree" ] || continue
    case $tree in
      src) banned="host $front_ends" ;;
      host) banned=$front_ends ;;
      *) banned=$(echo $front_ends | tr ' ' '\n' | grep -vx "$tree" | tr '\n' ' ') ;;
    esac
    for other in $banned; do
      found=$(find "$root/$tree" -type f \( -name '*.cpp' -o -name '*.h' \) -exec grep -l "^#include \"$other/" {} + || true)
      for file in $found; do
        echo "${file#"$root"/} includes a header of $other/" >&2
        failed=1
      done
    done
  done
  [ "$failed" -eq 0 ] && echo "src/, host/ and the front ends include one way: src <- host <- {$front_ends}"
  exit "$failed"
fi
src=$1
prefix=$2
shift 2
tree=$(basename "$src")
layers=$(sed -n 's/^add_subdirectory(\([a-z_]*\))$/\1/p' "$src/CMakeLists.txt")
failed=0

rank() {
  echo "$layers" | awk -v f="$1" '$0 == f { print NR; found = 1 } END { if (!found) print 0 }'
}

for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ "$(rank "$folder")" -eq 0 ]; then
    echo "$tree/$folder is not one of the layers in $tree/CMakeLists.txt" >&2
    failed=1
  fi
done

for file in "$src"/*/*; do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  for used in $(sed -n "s|^#include \"$prefix\\([a-z_]*\\)/.*|\\1|p" "$file" | sort -u); do
    if [ "$(rank "$used")" -gt "$own" ]; then
      echo "$tree/$folder/$(basename "$file") includes a header of $tree/$used, a layer above it" >&2
      failed=1
    fi
  done
done

# Lines "rank folder/file kind symbol" for every object: kind D (defined) or U (needed).
symbols=$(for object in "$@"; do
  path=${object#*.dir/}
  path=${path#./}
  folder=${path%%/*}
  file=${path#*/}
  r=$(rank "$folder")
  table=$(nm "$object") || exit 1
  echo "$table" | awk -v r="$r" -v where="$folder/${file%.o}" '
    NF == 2 && $1 == "U" { print r, where, "U", $2 }
    NF == 3 && $2 ~ /^[TWVDBRu]$/ { print r, where, "D", $3 }'
done)
upward=$(echo "$symbols" | awk -v tree="$tree" '
  $3 == "D" { if (!($4 in lowest) || $1 < lowest[$4]) { lowest[$4] = $1; home[$4] = $2 } }
  $3 == "U" { need[NR] = $0 }
  END {
    for (n in need) {
      split(need[n], f, " ")
      if ((f[4] in lowest) && lowest[f[4]] > f[1]) print tree "/" f[2] " calls " f[4] ", defined in " tree "/" home[f[4]] ", a layer above it"
    }
  }' | c++filt | sort)
if [ -n "$upward" ]; then
  echo "$upward" >&2
  failed=1
fi

[ "$failed" -eq 0 ] && echo "The layers of $tree/ are one-way: $(echo $layers)"
exit "$failed"
