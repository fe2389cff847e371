#!/bin/sh
# Keeps the library's layers one-way. The folders of src/ are layers in the order of their
# add_subdirectory lines in src/CMakeLists.txt, lowest first; a file may use its own folder and
# those below it, never one above. Checked twice:
#   - includes: every #include "folder/..." of a file in src/;
#   - calls: every symbol an object file of the library needs that the library itself defines
#     must be defined in the object's folder or below (the record's classes declare methods
#     that several folders define, so a call can run upward without an include).
# Usage: check_layers.sh SRC_DIR OBJECT_FILE...
set -eu
src=$1
shift
layers=$(sed -n 's/^add_subdirectory(\([a-z_]*\))$/\1/p' "$src/CMakeLists.txt")
failed=0

rank() {
  echo "$layers" | awk -v f="$1" '$0 == f { print NR; found = 1 } END { if (!found) print 0 }'
}

for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ "$(rank "$folder")" -eq 0 ]; then
    echo "src/$folder is not one of the layers in src/CMakeLists.txt" >&2
    failed=1
  fi
done

for file in "$src"/*/*; do
  folder=$(basename "$(dirname "$file")")
  own=$(rank "$folder")
  for used in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
    if [ "$(rank "$used")" -gt "$own" ]; then
      echo "src/$folder/$(basename "$file") includes a header of src/$used, a layer above it" >&2
      failed=1
    fi
  done
done

# Lines "rank folder/file kind symbol" for every object: kind D (defined) or U (needed).
symbols=$(for object in "$@"; do
  path=${object#*pitchcraft_core.dir/}
  path=${path#./}
  folder=${path%%/*}
  file=${path#*/}
  r=$(rank "$folder")
  table=$(nm "$object") || exit 1
  echo "$table" | awk -v r="$r" -v where="$folder/${file%.o}" '
    NF == 2 && $1 == "U" { print r, where, "U", $2 }
    NF == 3 && $2 ~ /^[TWVDBRu]$/ { print r, where, "D", $3 }'
done)
upward=$(echo "$symbols" | awk '
  $3 == "D" { if (!($4 in lowest) || $1 < lowest[$4]) { lowest[$4] = $1; home[$4] = $2 } }
  $3 == "U" { need[NR] = $0 }
  END {
    for (n in need) {
      split(need[n], f, " ")
      if ((f[4] in lowest) && lowest[f[4]] > f[1]) print "src/" f[2] " calls " f[4] ", defined in src/" home[f[4]] ", a layer above it"
    }
  }' | c++filt | sort)
if [ -n "$upward" ]; then
  echo "$upward" >&2
  failed=1
fi

[ "$failed" -eq 0 ] && echo "The layers of src/ are one-way: $(echo $layers)"
exit "$failed"
