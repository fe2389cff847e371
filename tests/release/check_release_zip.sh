#!/usr/bin/env bash
# Unpacks the release zip (scripts/package.sh) into RELEASE-DIR and checks it as someone who has
# only the zip: one folder of the zip's name holding exactly the release's files, each the one
# the builds made (the .txt files with CR LF line ends); a README.txt in plain ASCII that names
# the version and only files that are there; a changelog whose top entry is this version; links
# in the documents that stay inside the zip; and a pitchcraft-sim.exe whose --version names the
# version and the commit.
# Usage: check_release_zip.sh ZIP RELEASE-DIR WINDOWS-BUILD-DIR WASM-BUILD-DIR SOURCE-DIR VERSION EMULATOR
set -euo pipefail
zip=$1 release=$2 windows=$3 wasm=$4 source=$5 version=$6 emulator=$7

if [[ ! -f $zip ]]; then
  echo "no release zip: $zip (make it with scripts/package.sh)"
  exit 1
fi
name=$(basename "$zip" .zip)
status=0
fail() {
  echo "$*"
  status=1
}

expected=(CHANGELOG.md LICENSE.txt Pitchcraft.dll README.txt THIRD-PARTY-NOTICES.txt docs/host.md docs/record.md
  docs/recording.md examples/host.c pitchcraft-sim.exe play.html replay.html)
entries=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
wanted=$(printf "$name/%s\n" "${expected[@]}" | LC_ALL=C sort | tr '\n' ' ')
[[ $entries == "$wanted" ]] || fail "entries: $entries" $'\n'"expected: $wanted"

rm -rf "$release"
mkdir -p "$release"
(cd "$release" && unzip -q "$zip")
here=$release/$name
same() {  # zip's file, what it must equal
  cmp -s "$here/$1" "$2" || fail "$1 is not $2 (run scripts/package.sh again)"
}
same_text() {  # the same with CR LF line ends
  [[ $(grep -c $'\r$' "$here/$1") -eq $(wc -l <"$here/$1") ]] || fail "$1 has lines without CR LF"
  sed 's/\r$//' "$here/$1" | cmp -s - "$2" || fail "$1 is not $2"
}
same Pitchcraft.dll "$windows/Pitchcraft.dll"
same pitchcraft-sim.exe "$windows/pitchcraft-sim.exe"
same replay.html "$windows/release-sample/replay.html"
same play.html "$wasm/play.html"
for f in CHANGELOG.md docs/host.md docs/record.md docs/recording.md examples/host.c; do same "$f" "$source/$f"; done
same_text LICENSE.txt "$source/LICENSE"
same_text THIRD-PARTY-NOTICES.txt "$source/THIRD-PARTY-NOTICES.txt"
same_text README.txt "$windows/release-README.txt"

readme=$here/README.txt
head -n 1 "$readme" | grep -qx "Pitchcraft $version for Windows"$'\r' || fail "README.txt does not begin with the version $version"
LC_ALL=C grep -qn '[^ -~'$'\r'']' "$readme" && fail "README.txt holds more than plain ASCII: $(LC_ALL=C grep -n '[^ -~'$'\r'']' "$readme")"
# The list of what is in the folder names every file there, and nothing else.
listed=$(sed 's/\r$//' "$readme" | sed -n '/^What is in this folder/,/^It runs on/p' | awk '/^  [^ ]/ {print $1}' |
  tr '\\' / | LC_ALL=C sort | tr '\n' ' ')
[[ $listed == "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort | tr '\n' ' ')" ]] ||
  fail "README.txt lists $listed"

# Its paths lead to the zip's files, taken as unpacked where it says ("unpacked into C:\DIR,").
flat=$(sed 's/\r$//' "$readme" | tr '\n' ' ')
base=$(grep -oE 'unpacked into [A-Z]:(\\[^ ,\\]+)+,' <<<"$flat" | head -n 1 | sed 's/^unpacked into //; s/,$//') || true
if [[ -z $base ]]; then
  fail "README.txt does not say where its paths take the zip as unpacked (\"unpacked into C:\\...,\")"
else
  named=0
  while read -r path; do
    [[ $path == "$base"\\* ]] || continue
    path=${path%[.,;:)]}
    inside=${path#"$base"\\}
    inside=${inside//\\//}
    [[ -e $release/$inside ]] || fail "README.txt names $path, but the zip unpacked into $base holds no $inside"
    [[ $inside == */pitchcraft-sim.exe ]] && named=$((named + 1))
  done < <(tr ' "' '\n\n' <<<"$flat")
  [[ $named -gt 0 ]] || fail "README.txt gives no path of pitchcraft-sim.exe in the unpacked zip ($base)"
fi
top=$(grep -m1 '^## \[' "$here/CHANGELOG.md")
[[ $top =~ ^'## ['"$version"'] - '[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "CHANGELOG.md's top entry is '$top', not $version"

# Relative links of the documents lead to files of the zip.
for md in "$here"/docs/*.md "$here"/CHANGELOG.md; do
  for link in $({ grep -oE '\]\([^)#]+' "$md" || true; } | sed 's/^](//' | { grep -vE '^[a-z]+:' || true; }); do
    [[ -e $(dirname "$md")/$link ]] || fail "${md#"$here"/} links to $link, which the zip does not hold"
  done
done

# The program names what it is: the version, and the commit it was built from.
commit=$(sed -n 1p "$windows/release-commit.txt")
said=$("$emulator" "$here/pitchcraft-sim.exe" --version | tr -d '\r')
[[ $said == "pitchcraft-sim $version (Pitchcraft library $version, commit $commit)" ]] ||
  fail "pitchcraft-sim.exe --version says: $said (the build's commit is $commit)"
if head=$(git -C "$source" rev-parse --short=12 HEAD 2>/dev/null) && [[ -z ${PITCHCRAFT_COMMIT:-} ]]; then
  [[ ${commit%-modified} == "$head" ]] || fail "the build's commit $commit is not the source's $head"
fi

# Its help speaks of the Windows program's own files: the DLL, not the Linux library.
for command in "" play batch rerun; do
  help=$("$emulator" "$here/pitchcraft-sim.exe" $command --help | tr -d '\r')
  if grep -qE 'libpitchcraft|\.so\b' <<<"$help"; then
    fail "pitchcraft-sim.exe $command --help speaks of a Linux file: $(grep -E 'libpitchcraft|\.so\b' <<<"$help")"
  fi
  if [[ -n $command ]] && ! grep -q 'Pitchcraft\.dll' <<<"$help"; then
    fail "pitchcraft-sim.exe $command --help does not name Pitchcraft.dll"
  fi
done

[[ $status -eq 0 ]] && echo "$zip: ${#expected[@]} files as built; $said"
exit $status
