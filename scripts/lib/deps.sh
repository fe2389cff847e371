# Installs what the project's commands need on a Debian machine, when it is missing.
# As root it installs with apt-get; otherwise it names what is missing and stops.
# Usage (from a script of this folder): source scripts/lib/deps.sh; require_packages build windows

declare -A PITCHCRAFT_PACKAGES=(
  [build]="cmake ninja-build g++ googletest libgtest-dev libgmock-dev nlohmann-json3-dev zlib1g-dev libcli11-dev"
  [windows]="g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 zip"
  [bench]="libbenchmark-dev valgrind"
  [profile]="linux-perf"
  [fuzz]="clang-14 libclang-rt-14-dev"  # one version: the linux-fuzz preset's compiler and its runtime
  [tidy]="clang-tidy clang-format"
  [browser]="nodejs npm chromium"
  [python]="python3 python3-venv python3-dev"
  [wasm]="clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32 wasi-libc"
)

# Packages whose command may come from another package: some builds of nodejs bring npm along,
# and Debian's npm package would conflict with them.
declare -A PITCHCRAFT_COMMANDS=(
  [npm]=npm
)

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" && return 0
  [[ -n ${PITCHCRAFT_COMMANDS[$1]:-} ]] && command -v "${PITCHCRAFT_COMMANDS[$1]}" >/dev/null
}

require_packages() {
  local missing=() group pkg
  for group in "$@"; do
    for pkg in ${PITCHCRAFT_PACKAGES[$group]}; do
      package_installed "$pkg" || missing+=("$pkg")
    done
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  if [[ $(id -u) -ne 0 ]]; then
    echo "error: missing Debian packages: ${missing[*]}" >&2
    echo "Run this command as root to install them, or install them yourself:" >&2
    echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  # apt's output goes to a log file, so that a command's own report is what a reader sees.
  mkdir -p build
  local log=build/install-packages.log
  : >"$log"
  echo "==> packages: missing ${missing[*]}; apt's output goes to $log" >&2
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    install_step "adding the i386 architecture" "$log" dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  install_step "updating the package lists" "$log" apt-get update -q
  install_step "installing ${#missing[@]} packages" "$log" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# One step of an installation: a line on standard error, the command's output into the log;
# on failure the log's last lines and its path, and the script stops.
install_step() {
  local what=$1 log=$2
  shift 2
  echo "==> packages: $what" >&2
  echo "\$ $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "error: $* failed; the last lines of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
