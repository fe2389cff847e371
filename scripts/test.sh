#!/usr/bin/env bash
# Runs every test suite of the project: the Linux debug build (and the benchmarks' release build,
# which compiles them without running them), the sanitizer builds, the Python package (pip into
# build/venv, pytest), the Windows build and the release zip under wine (the zip built twice, in
# two folders, byte for byte), the WebAssembly build in node, and the pages in a browser (a
# replay saved by the Python package among them). Installs what is missing first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/python.sh
source scripts/lib/build.sh
require_packages build windows wasm browser fuzz tidy bench python

test_preset() {
  echo "==> $1: build" >&2
  build_preset "$1"
  echo "==> $1: test" >&2
  ctest --preset "$1" --parallel "$PITCHCRAFT_JOBS"
}

test_preset linux-debug
# The benchmarks, built where scripts/bench.sh runs them, so that they keep compiling; not run.
echo "==> linux-bench: build" >&2
build_preset linux-bench
test_preset linux-asan
test_preset linux-tsan
# The Python package: built into build/venv by pip, then its tests (pytest).
python_package
echo "==> python: test" >&2
python_tests
# The release zip: Pitchcraft.dll, pitchcraft-sim.exe and play.html as shipped, and the rest.
scripts/package.sh >/dev/null
echo "==> release: built again from nothing in another folder, for the same zip byte for byte" >&2
tests/release/check_reproducible.sh .
test_preset windows-tests   # their tests under wine, and the zip's
test_preset wasm            # the module and play.html; matches and floats against linux-debug's, in node

# The pages in Debian's chromium, driven by playwright-core (no browser download).
echo "==> pages: test" >&2
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
debug=build/linux-debug
PITCHCRAFT_SIM="$PWD/$debug/pitchcraft-sim" \
PITCHCRAFT_LIBRARY="$PWD/$debug/libpitchcraft.so" \
PITCHCRAFT_STUB="$PWD/$debug/tests/sim/libpitchcraft_stub.so" \
PITCHCRAFT_SCREENSHOT="$PWD/$debug/viewer.png" \
PITCHCRAFT_VIEWER="$PWD/build/wasm/replay.html" \
PITCHCRAFT_PLAY_PAGE="$PWD/build/wasm/play.html" \
PITCHCRAFT_PLAY_SCREENSHOT="$PWD/build/wasm/play.png" \
PITCHCRAFT_VENV_PYTHON="$PITCHCRAFT_VENV/bin/python" \
  node --test tests/viewer/

echo "==> static analysis: clang-format, clang-tidy" >&2
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
# clang's own compile commands for clang-tidy, and the header that the build generates for
# pitchcraft-sim's --version
build_preset --quiet linux-fuzz pitchcraft_build_commit
git ls-files 'src/*.cpp' 'host/*.cpp' 'sim/*.cpp' | grep -v '_windows\.cpp$' |
  xargs -P "$PITCHCRAFT_JOBS" -n 4 clang-tidy -p build/linux-fuzz --quiet

scripts/fuzz.sh "${PITCHCRAFT_FUZZ_SECONDS:-120}"

echo "All test suites passed." >&2
