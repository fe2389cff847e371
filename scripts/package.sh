#!/usr/bin/env bash
# Builds the release: dist/Pitchcraft-<version>-windows-x86.zip (the version is the CMake
# project's) with Pitchcraft.dll, pitchcraft-sim.exe, play.html from the WebAssembly build, a
# sample replay, the guide for script writers with its example host, the licence and the
# notices, the changelog and README.txt; prints its path. Two builds of one commit give the same
# zip byte for byte. Installs what is missing first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh
require_packages build windows wasm

echo "==> building play.html (WebAssembly), Pitchcraft.dll and pitchcraft-sim.exe, and the zip" >&2
build_preset --quiet wasm pitchcraft_pages
build_preset --quiet windows release_zip
sed -n 's/^PITCHCRAFT_RELEASE_ZIP=//p' build/windows/release-zip.txt
