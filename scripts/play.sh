#!/usr/bin/env bash
# Builds the library and pitchcraft-sim (release) and plays one match with the simulated host:
# prints the match report and the path of the replay viewer, replay.html. Any arguments are
# options of `pitchcraft-sim play` (see --help); the default is 11 a side, computer against
# computer, eight minutes, in a new folder under runs/.
#
# scripts/play.sh --browser instead builds play.html, the page on which a person plays a match
# with the keyboard (the engine built for WebAssembly inside it), and prints its path.
# Installs what is missing first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh

if [[ ${1:-} == --browser ]]; then
  require_packages build wasm
  echo "==> building play.html (the engine for WebAssembly)" >&2
  build_preset --quiet wasm pitchcraft_pages
  echo "Open it in a browser, from disk; replay.html beside it plays the replay.jsonl it downloads." >&2
  echo "$PWD/build/wasm/play.html"
  exit 0
fi

require_packages build
echo "==> building the library and pitchcraft-sim" >&2
build_preset --quiet linux-release pitchcraft-sim
echo "==> playing a match" >&2
exec build/linux-release/pitchcraft-sim play "$@"
