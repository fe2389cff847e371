# The scripts' one way to build: PITCHCRAFT_JOBS bounds the jobs of every build (a shared machine
# may ask for fewer; the default is every core). It is exported, so that the builds a preset
# makes of another one (cmake/OtherPresets.cmake) and pip's build of the Python package
# (scripts/lib/python.sh) keep to it too.
# Usage (from a script of the project): source scripts/lib/build.sh; build_preset PRESET TARGET...
export PITCHCRAFT_JOBS=${PITCHCRAFT_JOBS:-$(nproc)}

# build_preset [--quiet] PRESET [TARGET...]: configures PRESET and builds its TARGETs (default:
# all of it). The configure's output is shown only on failure; with --quiet, the build's too.
build_preset() {
  local quiet=0 preset log
  if [[ $1 == --quiet ]]; then
    quiet=1
    shift
  fi
  preset=$1
  shift
  log=$(mktemp)
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: cmake --preset $preset failed" >&2
    exit 1
  fi
  local build=(cmake --build --preset "$preset" ${1:+--target "$@"} --parallel "$PITCHCRAFT_JOBS")
  if [[ $quiet -eq 0 ]]; then
    rm -f "$log"
    "${build[@]}" || { echo "error: the build of $preset failed" >&2; exit 1; }
    return
  fi
  if ! "${build[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: the build of $preset failed" >&2
    exit 1
  fi
  rm -f "$log"
}
