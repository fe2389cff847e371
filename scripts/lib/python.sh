# The Python package in a venv of the build folder: build/venv, into which `pip install .[test]`
# builds pitchcraft._core from this tree (scikit-build-core and nanobind come from PyPI). pip's
# output goes to build/python-install.log; on failure its last lines are shown and the script
# stops. Usage (after deps.sh's require_packages python):
#   source scripts/lib/python.sh; python_package   # then "$PITCHCRAFT_VENV/bin/python" ...
PITCHCRAFT_VENV=${PITCHCRAFT_VENV:-$PWD/build/venv}
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"  # PITCHCRAFT_JOBS, which bounds pip's build too

python_package() {
  local log=build/python-install.log python=${PITCHCRAFT_PYTHON:-python3}
  mkdir -p build
  : >"$log"
  if [[ ! -x $PITCHCRAFT_VENV/bin/python ]]; then
    echo "==> python: making the venv $PITCHCRAFT_VENV" >&2
    python_step "$log" "$python" -m venv "$PITCHCRAFT_VENV"
  fi
  # torch first, the CPU build by its exact version (stable-baselines3 asks for plain torch, which
  # would otherwise take a CUDA build of several GB).
  echo "==> python: pip install torch==${PITCHCRAFT_TORCH:-2.13.0} (CPU), pip's output in $log" >&2
  python_step "$log" "$PITCHCRAFT_VENV/bin/pip" install --disable-pip-version-check "torch==${PITCHCRAFT_TORCH:-2.13.0}"
  echo "==> python: pip install .[test,ray,train] (the package and its extension), pip's output in $log" >&2
  CMAKE_BUILD_PARALLEL_LEVEL=$PITCHCRAFT_JOBS \
    python_step "$log" "$PITCHCRAFT_VENV/bin/pip" install --disable-pip-version-check ".[test,ray,train]"
}

python_step() {
  local log=$1
  shift
  echo "\$ $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "error: $* failed; the last lines of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

# pytest over tests/python with the venv's interpreter (the installed package: python/ is not
# on its path). No test collected (pytest's exit 5) fails too.
python_tests() {
  local status=0
  "$PITCHCRAFT_VENV/bin/python" -m pytest -q -p no:cacheprovider tests/python "$@" || status=$?
  if [[ $status -eq 5 ]]; then
    echo "error: pytest collected no test in tests/python" >&2
  fi
  return "$status"
}
