#!/usr/bin/env bash
# scripts/lib/deps.sh with stand-ins for id, dpkg, dpkg-query and apt-get: an installation
# prints one line per step and nothing on standard output, apt's output lands in the log, a
# failing step shows the log's end and stops, and a user who is not root is told what to install.
# Usage: deps_test.sh SOURCE-DIR SCRATCH-DIR
set -euo pipefail
source_dir=$1 work=$2

rm -rf "$work" && mkdir -p "$work/bin"
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
echo "${FAKE_UID:-0}"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/dpkg" <<'EOF'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] && exit 0
echo "dpkg $*"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25; do echo "apt-get $1 line $i"; done
[ "$1" = install ] && [ -n "${FAKE_FAIL:-}" ] && { echo "E: Unable to locate package $FAKE_FAIL"; exit 100; }
exit 0
EOF
chmod +x "$work/bin/"*

# Runs require_packages for the windows group in a folder of its own, as a script would.
install() {
  mkdir -p "$work/$1"
  (cd "$work/$1" && PATH="$work/bin:$PATH" bash -c \
    "source '$source_dir/scripts/lib/deps.sh'; require_packages windows; echo done" \
    >"$work/$1.out" 2>"$work/$1.err")
}

status=0
fail() {
  echo "$1" >&2
  status=1
}

install ok || fail "a successful installation failed: $(cat "$work/ok.err")"
log=$work/ok/build/install-packages.log
[[ $(cat "$work/ok.out") == done ]] || fail "standard output holds more than the script's own: $(cat "$work/ok.out")"
expected="==> packages: missing g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 zip; apt's output goes to build/install-packages.log
==> packages: adding the i386 architecture
==> packages: updating the package lists
==> packages: installing 5 packages"
[[ $(cat "$work/ok.err") == "$expected" ]] || fail "the steps' lines: $(cat "$work/ok.err")"
grep -q "^dpkg --add-architecture i386$" "$log" || fail "dpkg's output is not in the log"
[[ $(grep -c "^apt-get " "$log") -eq 50 ]] || fail "apt's output is not all in the log"

if FAKE_FAIL=wine32 install broken; then fail "a failed apt-get install went unnoticed"; fi
grep -q "^error: apt-get install .* failed; the last lines of build/install-packages.log:$" "$work/broken.err" ||
  fail "the failure is not named: $(cat "$work/broken.err")"
grep -q "^E: Unable to locate package wine32$" "$work/broken.err" || fail "the log's end is not shown"
[[ ! -s $work/broken.out ]] || fail "the failed installation printed on standard output"

if FAKE_UID=1000 install user; then fail "a user who is not root went on without the packages"; fi
grep -q "^error: missing Debian packages: g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 zip$" "$work/user.err" ||
  fail "the missing packages are not named: $(cat "$work/user.err")"
[[ ! -e $work/user/build ]] || fail "a user who is not root got a log of an installation"

[[ $status -eq 0 ]] && echo "deps.sh: one line per step, apt's output in the log, failures shown"
exit $status
