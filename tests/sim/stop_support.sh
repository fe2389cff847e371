# What the tests of stopped runs share (sourced): `fail TEXT` says a failure and goes on, marking
# `status`; `processes_with TEXT [BUT]` lists the processes whose command line holds TEXT, but for
# the process BUT (a batch itself).
status=0
fail() {
  echo "$*" >&2
  status=1
}

processes_with() {
  for f in /proc/[0-9]*/cmdline; do
    pid=${f#/proc/}
    pid=${pid%/cmdline}
    [ "$pid" != "${2:-}" ] && grep -qaF "$1" "$f" 2>/dev/null && echo "$pid"
  done
  return 0
}
