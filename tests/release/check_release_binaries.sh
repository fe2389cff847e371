#!/usr/bin/env bash
# Checks the Windows files of the unpacked release as a player's system sees them: no symbols
# or debug sections; the lowest Windows version in the PE header and no import outside what that
# version has (IMPORTS lists them); a version resource with the project's version, name,
# description and licence; and for pitchcraft-sim.exe its application manifest.
# Usage: check_release_binaries.sh OBJDUMP WINDRES RELEASE-DIR VERSION WINDOWS-MIN IMPORTS COPYRIGHT
set -euo pipefail
objdump=$1 windres=$2 release=$3 version=$4 windows_min=$5 imports_list=$6 copyright=$7

status=0
fail() {
  echo "$1: $2"
  status=1
}

IFS=. read -r major minor patch _ <<<"$version"
numeric="${major:-0}, ${minor:-0}, ${patch:-0}, 0"
allowed=$(grep -v '^#' "$imports_list" | sort -u)

for file in Pitchcraft.dll pitchcraft-sim.exe; do
  path=$release/$file
  header=$("$objdump" -f "$path")
  grep -qE 'HAS_SYMS|HAS_DEBUG|HAS_LOCALS' <<<"$header" && fail "$file" "not stripped: $(sed -n 3p <<<"$header")"
  "$objdump" -h "$path" | grep -q ' \.debug' && fail "$file" "has debug sections"

  tables=$("$objdump" -p "$path")
  for field in MajorOSystemVersion MinorOSystemVersion MajorSubsystemVersion MinorSubsystemVersion; do
    want=${windows_min%%.*}
    [[ $field == Minor* ]] && want=${windows_min#*.}
    got=$(awk -v f="$field" '$1 == f { print $2 }' <<<"$tables")
    [[ $got == "$want" ]] || fail "$file" "$field is $got, not $want (Windows $windows_min)"
  done
  unknown=$(comm -13 <(echo "$allowed") <(awk '/DLL Name:/ {dll = $3} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print dll, $3}' \
    <<<"$tables" | sort -u))
  [[ -z $unknown ]] || fail "$file" "imports what $(basename "$imports_list") does not list: $(tr '\n' ' ' <<<"$unknown")"

  rc=$("$windres" -i "$path" -O rc)
  grep -q "FILEVERSION $numeric\$" <<<"$rc" || fail "$file" "FILEVERSION is not $numeric"
  grep -q "PRODUCTVERSION $numeric\$" <<<"$rc" || fail "$file" "PRODUCTVERSION is not $numeric"
  for value in "FileVersion\", \"$version" "ProductVersion\", \"$version" "ProductName\", \"Pitchcraft" \
    "OriginalFilename\", \"$file" "LegalCopyright\", \"$copyright. MIT licence: LICENSE.txt"; do
    grep -qF "VALUE \"$value\"" <<<"$rc" || fail "$file" "its version resource lacks VALUE \"$value\""
  done
  grep -qE 'VALUE "FileDescription", "[^"]+"' <<<"$rc" || fail "$file" "its version resource has no description"

  manifest=$(sed -n '/^1 24 /,/^END/p' <<<"$rc" | sed -n 's/^ *"\(.*\)\\n"$/\1/p' | sed 's/""/"/g')
  if [[ $file == *.exe ]]; then
    for part in '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
      '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
      '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
      '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>' \
      '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
      "version=\"${major:-0}.${minor:-0}.${patch:-0}.0\""; do
      grep -qF "$part" <<<"$manifest" || fail "$file" "its manifest lacks $part"
    done
  elif [[ -n $manifest ]]; then
    fail "$file" "a DLL with a program's manifest"
  fi
done
[[ $status -eq 0 ]] && echo "stripped, for Windows $windows_min, version $version with its licence, pitchcraft-sim.exe's manifest"
exit $status
