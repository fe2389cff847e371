#!/usr/bin/env bash
# Checks a shipped file's tables: a 32-bit x86 PE file, exactly the expected export names (by
# default the DLL's undecorated ones; "none" for a program), and imports from Windows system
# DLLs only (no mingw runtime DLL that a game folder would lack).
# Usage: check_dll_tables.sh OBJDUMP FILE [EXPORTS|none]
set -euo pipefail
objdump=$1
dll=$2

expected_exports=${3:-"getAdrOf getGameAdr getPlayersAdr myfunc pitchcraftEndThread pitchcraftInit pitchcraftRecordInputs pitchcraftSeedRandom pitchcraftSetRandomState pitchcraftStartThread pitchcraftUpdate"}
system_dlls="KERNEL32.dll msvcrt.dll USER32.dll ADVAPI32.dll ntdll.dll SHELL32.dll"

[[ $expected_exports == none ]] && expected_exports=""
tables=$("$objdump" -p "$dll")
exports=$(awk '/\[Ordinal\/Name Pointer\] Table|\[Name Pointer\/Ordinal\] Table/ {on=1; next}
               on && /^[[:space:]]*\[ *[0-9]+\] [A-Za-z_]/ {print $NF; next}
               on && !/^[[:space:]]*\[/ {on=0}' <<<"$tables" | sort -u | tr '\n' ' ' | sed 's/ $//')
imports=$(awk '/DLL Name:/ {print $3}' <<<"$tables" | sort -u)

status=0
if ! grep -q 'file format pei-i386$' <<<"$tables"; then
  echo "not a 32-bit x86 PE file: $(grep -m1 'file format' <<<"$tables")"
  status=1
fi
if [[ "$exports" != "$expected_exports" ]]; then
  echo "exports: '$exports'"
  echo "expected: '$expected_exports'"
  status=1
fi
for dll_name in $imports; do
  if ! grep -qiw -- "$dll_name" <<<"$system_dlls"; then
    echo "imports a DLL that is not a Windows system DLL: $dll_name"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "exports: $exports; imports: $(tr '\n' ' ' <<<"$imports")"
exit $status
