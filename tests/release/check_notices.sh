#!/usr/bin/env bash
# THIRD-PARTY-NOTICES.txt names exactly the third-party code that the build put into each file of
# the release: the libraries and runtime objects in the file's link map, and the header-only
# libraries that its objects include (ninja's record of their headers). Code of no known project
# fails the check, so that a new dependency cannot ship without its licence. Ryu, which the C++
# libraries' number formatting holds, is told by the archive members that carry it and by its
# source paths in the file. Each section's "Version:" names exactly the Debian packages, with
# their versions, that the build took the project's code from, so that a new toolchain cannot
# ship under the old versions.
# Usage: check_notices.sh NOTICES WINDOWS-BUILD-DIR WASM-BUILD-DIR
set -euo pipefail
notices=$1 windows=$2 wasm=$3

# The project that an input of a link belongs to; nothing for the project's own code.
project_of() {
  case $1 in
    */libz.a) echo "zlib" ;;
    */libwinpthread.a) echo "winpthreads" ;;
    */libstdc++.a | */libsupc++.a | */libgcc.a | */libgcc_eh.a | */crtbegin.o | */crtend.o | */crtfastmath.o)
      echo "GCC runtime libraries (libstdc++, libgcc)" ;;
    */i686-w64-mingw32/lib/*) echo "mingw-w64 runtime (start-up code, libmingwex, libmingw32, import libraries)" ;;
    */wasm32-wasi/libc.a | */wasm32-wasi/crt1*.o) echo "wasi-libc (with musl)" ;;
    */wasm32-wasi/libc++.a | */wasm32-wasi/libc++abi.a | */libclang_rt.builtins-wasm32.a)
      echo "LLVM runtime libraries (libc++, libc++abi, compiler-rt)" ;;
    */nlohmann/json.hpp) echo "JSON for Modern C++ (nlohmann-json)" ;;
    */CLI/CLI.hpp) echo "CLI11" ;;
    /*) echo "UNKNOWN $1" ;;
    *) ;;  # a path in the build tree: the project's own objects and archives
  esac
}

# Ryu for an archive member that holds it: libstdc++'s and libc++'s formatting of floats.
ryu_in() {
  case $1 in
    */libstdc++.a\(floating_to_chars.o\) | */libc++.a\(d2fixed.cpp.o\) | */libc++.a\(d2s.cpp.o\) | */libc++.a\(f2s.cpp.o\))
      echo "Ryu (floating-point numbers to text)" ;;
  esac
}

# "PROJECT<tab>FILE<tab>INPUT" for every project in the shipped FILE, made by TARGET of BUILD-DIR.
linked() {
  local file=$1 dir=$2 target=$3 map=$2/link-maps/$4
  if [[ ! -f $map ]]; then
    echo "no link map $map (build the windows and wasm presets: scripts/package.sh)" >&2
    exit 1
  fi
  {
    # Archive members and objects that the link took, by their absolute paths.
    grep -oE '(^|[[:space:]])/[^[:space:]():]+\.a\(' "$map" | sed 's/^[[:space:]]*//; s/($//'
    grep -oE '(^|[[:space:]])/[^[:space:]():]+\.o\b' "$map" | sed 's/^[[:space:]]*//'
    # Header-only libraries: the headers that the file's objects include.
    (cd "$dir" && ninja -t inputs "$target" | grep -E '\.(obj|o)$' | xargs ninja -t deps) |
      grep -oE '/[^[:space:]]*(nlohmann/json\.hpp|CLI/CLI\.hpp)$'
  } | sort -u | while read -r input; do
    project=$(project_of "$input")
    [[ -n $project ]] && printf '%s\t%s\t%s\n' "$project" "$file" "$input"
  done
  grep -oE '/[^[:space:]():]+\.a\([^)]+\)' "$map" | sort -u | while read -r member; do
    project=$(ryu_in "$member")
    [[ -n $project ]] && printf '%s\t%s\t%s\n' "$project" "$file" "${member%%(*}"
  done
  return 0
}

# The Debian package that installed a file, with its version: "PACKAGE VERSION".
package_of() {
  local owner
  owner=$(dpkg -S "$(readlink -f "$1")" 2>/dev/null || dpkg -S "$1" 2>/dev/null) || {
    echo "no Debian package installed $1"
    return
  }
  owner=${owner%%:*}
  owner=${owner%%,*}
  echo "$owner $(dpkg-query -W -f='${Version}' "$owner")"
}

# "PROJECT<tab>FILE" for every "In:" file of every section of the notices.
noticed() {
  awk '/^=+$/ { getline name; getline files; if (files ~ /^In: /) { sub(/^In: /, "", files); n = split(files, f, ", ");
                  for (i = 1; i <= n; ++i) printf "%s\t%s\n", name, f[i] } }' "$notices"
}

# "PROJECT<tab>PACKAGE VERSION" for the Debian packages that each section's "Version:" names.
noticed_versions() {
  awk '/^=+$/ { getline name; getline files; getline version;
                if (files ~ /^In: / && version ~ /^Version: .*\(Debian: .*\)$/) {
                  sub(/^.*\(Debian: /, "", version); sub(/\)$/, "", version); n = split(version, p, ", ");
                  for (i = 1; i <= n; ++i) printf "%s\t%s\n", name, p[i] } }' "$notices"
}

links=$({
  linked Pitchcraft.dll "$windows" Pitchcraft.dll Pitchcraft.dll.map
  linked pitchcraft-sim.exe "$windows" pitchcraft-sim.exe pitchcraft-sim.exe.map
  linked play.html "$wasm" pitchcraft.wasm pitchcraft.wasm.map
} | sort -u)
expected=$(noticed | sort -u)
actual=$(echo "$links" | cut -f1,2 | sort -u)

status=0
while IFS=$'\t' read -r project file; do
  [[ -z $project ]] && continue
  if [[ $project == UNKNOWN* ]]; then
    echo "$file holds ${project#UNKNOWN }, which belongs to no project this check knows:" \
      "add its licence to $(basename "$notices") and the project here"
  else
    echo "$file holds $project, which $(basename "$notices") does not name for it"
  fi
  status=1
done < <(comm -13 <(echo "$expected") <(echo "$actual"))
while IFS=$'\t' read -r project file; do
  [[ -z $project ]] && continue
  echo "$(basename "$notices") names $project in $file, which the build did not link into it"
  status=1
done < <(comm -23 <(echo "$expected") <(echo "$actual"))

# Ryu's source paths, which libstdc++'s objects carry, are a second witness of it.
for file in "$windows/Pitchcraft.dll" "$windows/pitchcraft-sim.exe" "$wasm/pitchcraft.wasm"; do
  name=$(basename "$file")
  [[ $name == pitchcraft.wasm ]] && name=play.html
  if strings -a "$file" | grep -q '/ryu/' && ! grep -qxF "Ryu (floating-point numbers to text)"$'\t'"$name" <<<"$actual"; then
    echo "$name holds Ryu's code (its source paths are in it), which the link maps did not show"
    status=1
  fi
done

# The versions: the Debian packages that installed what each project's code came from.
packaged=$(echo "$links" | cut -f1,3 | sort -u | while IFS=$'\t' read -r project input; do
  printf '%s\t%s\n' "$project" "$(package_of "$input")"
done | sort -u)
stated=$(noticed_versions | sort -u)
while IFS=$'\t' read -r project package; do
  [[ -z $project ]] && continue
  echo "$(basename "$notices") does not give $project's version as built: $package (its \"Version:\" line)"
  status=1
done < <(comm -13 <(echo "$stated") <(echo "$packaged"))
while IFS=$'\t' read -r project package; do
  [[ -z $project ]] && continue
  echo "$(basename "$notices") gives $project as from $package, which the build did not take it from"
  status=1
done < <(comm -23 <(echo "$stated") <(echo "$packaged"))

if [[ $status -eq 0 ]]; then
  echo "the notices name what each file holds, with the versions built in:"
  echo "$actual" | awk -F'\t' '{ print "  " $2 ": " $1 }'
  echo "$packaged" | awk -F'\t' '{ print "  " $1 ": " $2 }'
fi
exit $status
