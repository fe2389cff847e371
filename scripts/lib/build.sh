# The scripts' one way to build: PITCHCRAFT_JOBS bounds the jobs of every build (a shared machine
# may ask for fewer; the default is every core). It is exported, so that the builds a preset
# makes of another one (cmake/OtherPresets.cmake) keep to it too.
# Usage (from a script of this folder): source scripts/lib/build.sh; build_quietly PRESET TARGET...
export PITCHCRAFT_JOBS=${PITCHCRAFT_JOBS:-$(nproc)}

# build_quietly PRESET [TARGET...]: configures and builds, showing the output only on failure.
build_quietly() {
  local preset=$1 log
  shift
  log=$(mktemp)
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" ${1:+--target "$@"} --parallel "$PITCHCRAFT_JOBS"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: the build failed" >&2
    exit 1
  fi
  rm -f "$log"
}
