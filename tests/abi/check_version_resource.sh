#!/usr/bin/env bash
# Checks that a shipped file carries the project's version in its Windows version resource,
# as the file's properties show it: the numeric FILEVERSION and the FileVersion and
# ProductVersion texts. windres reads the resource back from the file itself.
# Usage: check_version_resource.sh WINDRES FILE VERSION
set -euo pipefail
windres=$1 file=$2 version=$3

rc=$("$windres" -i "$file" -O rc)
IFS=. read -r major minor patch _ <<<"$version"
numeric="${major:-0}, ${minor:-0}, ${patch:-0}, 0"
status=0
grep -q "FILEVERSION $numeric\$" <<<"$rc" || { echo "FILEVERSION is not $numeric"; status=1; }
for key in FileVersion ProductVersion; do
  grep -q "VALUE \"$key\", \"$version\"" <<<"$rc" || { echo "$key is not $version"; status=1; }
done
if [[ $status -ne 0 ]]; then
  echo "the version resource of $file:"
  echo "$rc"
else
  echo "$file: version $version ($numeric)"
fi
exit $status
