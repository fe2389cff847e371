#!/usr/bin/env bash
# Builds the release for the game's players: dist/Pitchcraft-<version>-windows-x86.zip with
# Pitchcraft.dll, pitchcraft-sim.exe, docs/record.md and README.txt (the version is the CMake
# project's). Installs what is missing first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
require_packages build windows

build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
echo "==> building Pitchcraft.dll and pitchcraft-sim.exe, and the zip" >&2
if ! { cmake --preset windows && cmake --build --preset windows --target release_zip --parallel "$(nproc)"; } \
    >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "error: the build failed" >&2
  exit 1
fi
zip=$(sed -n 's/^PITCHCRAFT_RELEASE_ZIP=//p' build/windows/release-zip.txt)
echo "$zip"
