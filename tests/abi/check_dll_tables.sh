#!/usr/bin/env bash
# Checks the shipped DLL's tables: exactly the undecorated export names, and imports from
# Windows system DLLs only (no mingw runtime DLL that a game folder would lack).
set -euo pipefail
objdump=$1
dll=$2

expected_exports="getAdrOf getGameAdr getPlayersAdr myfunc pitchcraftEndThread pitchcraftInit pitchcraftRecordInputs pitchcraftSeedRandom pitchcraftSetRandomState pitchcraftStartThread pitchcraftUpdate"
system_dlls="KERNEL32.dll msvcrt.dll USER32.dll ADVAPI32.dll ntdll.dll"

tables=$("$objdump" -p "$dll")
exports=$(awk '/\[Ordinal\/Name Pointer\] Table|\[Name Pointer\/Ordinal\] Table/ {on=1; next}
               on && /^[[:space:]]*\[ *[0-9]+\] [A-Za-z_]/ {print $NF; next}
               on && !/^[[:space:]]*\[/ {on=0}' <<<"$tables" | sort -u | tr '\n' ' ' | sed 's/ $//')
imports=$(awk '/DLL Name:/ {print $3}' <<<"$tables" | sort -u)

status=0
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
