#!/bin/sh
# Two copies of the suite may run at once on one machine (CI beside a developer, two build
# trees): a test's files in the system's temporary folder go into a folder that
# tests/support/scratch_folder.h (C++) or tests/support/scratch.mjs (node) made for it, new
# and of a name no other process is given. This refuses any other way into the temporary
# folder from the tests: a fixed name there is shared by every run on the machine.
# Usage: check_scratch.sh TESTS-DIR
set -eu
tests=$1
cd "$tests"
# The temporary folder by every road that C++, node and shell give to it; mktemp and mkdtemp,
# which make a new name each time, are not among them.
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.mjs' --include='*.js' --include='*.sh' \
  --include='*.py' --include='*.cmake' --include=CMakeLists.txt 'temp_directory_path|tmpdir\(|/tmp([/"'\'' ]|$)|\$\{?TMPDIR|GetTempPath|tmpnam|tmpfile\(' . |
  grep -vE '^\./(support/scratch_folder\.h|support/scratch\.mjs|check_scratch\.sh):' || true)
if [ -n "$found" ]; then
  echo "tests reach the temporary folder other than through tests/support/scratch_folder.h or scratch.mjs:" >&2
  echo "$found" >&2
  exit 1
fi
echo "every test's scratch folder is made by the one helper"
