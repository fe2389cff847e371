#!/usr/bin/env bash
# Builds the library and pitchcraft-sim (release) and plays one match with the simulated host:
# prints the match report and the path of the replay viewer, replay.html. Any arguments are
# options of `pitchcraft-sim play` (see --help); the default is 11 a side, computer against
# computer, eight minutes, in a new folder under runs/. Installs what is missing first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
require_packages build

build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
echo "==> building the library and pitchcraft-sim" >&2
if ! { cmake --preset linux-release && cmake --build --preset linux-release --target pitchcraft-sim --parallel "$(nproc)"; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "error: the build failed" >&2
  exit 1
fi
echo "==> playing a match" >&2
exec build/linux-release/pitchcraft-sim play "$@"
