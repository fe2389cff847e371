#!/usr/bin/env bash
# Measures what agents get from Pitchcraft, and the peer beside it, in one run: the vector
# environment's agent steps per second at 1, 2, 4 ... threads up to the machine's cores (11 a
# side, random actions, observations included; one agent a match as the peer steers, 11 and 22)
# beside the bare match frame it wraps (Google
# Benchmark, median of 5 repetitions), and the instructions of the environment's step against
# the frame's (callgrind, a split that does not drift with the load) and of its time (perf);
# the same through the pitchcraft package from Python; and
# the peer football environment (bench/peer), one process on one core, then one thread per core.
# Prints a table; docs/performance.md keeps the figures. The raw output stays in
# build/linux-bench/agents/. Extra arguments go to the benchmark program.
# PITCHCRAFT_BENCH_MATCHES_PER_THREAD: the vector environment's matches per thread (default 64);
# PITCHCRAFT_PEER_SECONDS: the peer's measured wall time per run (default 20);
# PITCHCRAFT_PEER_CORE: the core of its one-core run (default the last); PITCHCRAFT_JOBS: build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
source scripts/lib/build.sh
require_packages build bench profile python

out=build/linux-bench/agents
cores=$(nproc)
python=${PYTHON:-python3}
mkdir -p "$out"
rm -f "$out"/*.txt "$out"/*.json "$out"/*.error

build_preset linux-bench pitchcraft_agents_bench pitchcraft_agents_instructions

echo "==> the vector environment and the match frame it wraps (Google Benchmark, $cores cores)" >&2
PITCHCRAFT_BENCH_CORES=$cores build/linux-bench/bench/pitchcraft_agents_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/cpp.json" --benchmark_out_format=json "$@"

echo "==> instructions per agent step (callgrind, one seeded match, 22 agents and 1, random actions)" >&2
# Inside the environment's step, inside the match frames it plays, inside the engine's step:
# what the environment itself adds is the first less the second.
for mode in BothTeams Person; do
  for function in 'pitchhost::VectorEnv::step(*' 'pitchhost::MatchDriver::playFrame(*' 'matchUpdate(*'; do
    steps=$(valgrind --tool=callgrind --toggle-collect="$function" --callgrind-out-file="$out/callgrind.out" \
              build/linux-bench/bench/pitchcraft_agents_instructions "$mode" 7 2>/dev/null | awk '/^steps/ {print $2}')
    echo "$mode $function $(awk '/^summary:/ {print $2}' "$out/callgrind.out") $steps" | tee -a "$out/instructions.txt"
  done
done

echo "==> where the time of an agent step goes (perf, cpu-clock samples with their call stacks)" >&2
# One match, 22 agents, one thread: the share of the samples inside the benchmark's step calls,
# inside the match frames they play (MatchDriver::play) and inside the engine's step.
if perf record -q -e cpu-clock -F 2000 --call-graph dwarf,16384 -o "$out/perf.data" -- \
     build/linux-bench/bench/pitchcraft_agents_bench --benchmark_filter='BM_VectorEnvStep/BothTeams/matches:1/' \
     --benchmark_min_time=2 >/dev/null 2>"$out/perf.log"; then
  perf report -i "$out/perf.data" --children --stdio --sort symbol -g none 2>/dev/null |
    grep -E 'BM_VectorEnvStep|MatchDriver::play|Game::gameUpdate|VectorEnv::Impl::observe' | tee "$out/perf.txt" || true
  rm -f "$out/perf.data"
else
  echo "perf could not sample: $(tail -n 1 "$out/perf.log")" | tee "$out/perf.txt"
fi

echo "==> the pitchcraft package from Python (its own venv: build/agents-venv)" >&2
# In a subshell: python_package stops its shell when pip fails, and the peer still runs then.
if [[ ! -f pyproject.toml ]]; then
  echo "error this tree has no Python package (pyproject.toml)" >"$out/python.txt"
elif (PITCHCRAFT_VENV=$PWD/build/agents-venv && source scripts/lib/python.sh && python_package); then
  build/agents-venv/bin/python bench/agents_python.py --threads "1,$cores" >"$out/python.txt" || true
else
  echo "error pip install . failed (build/python-install.log)" >"$out/python.txt"
fi
cat "$out/python.txt"

echo "==> the peer (bench/peer, its own venv: build/peer-venv)" >&2
make_venv() { [[ -x $1/bin/python ]] || "$python" -m venv "$1"; }
peer_seconds=${PITCHCRAFT_PEER_SECONDS:-20}
if make_venv build/peer-venv &&
   build/peer-venv/bin/pip install --quiet --disable-pip-version-check -r bench/peer/requirements.txt \
     >"$out/peer-install.log" 2>&1; then
  peer=(build/peer-venv/bin/python bench/peer/peer_football.py --seconds "$peer_seconds")
else
  # The script then reports why it cannot import the peer; the install's own error goes beside it.
  echo "the peer's install failed; the last lines of $out/peer-install.log:" >&2
  tail -n 20 "$out/peer-install.log" >&2
  peer=("$python" bench/peer/peer_football.py --seconds "$peer_seconds")
fi
# One environment on one core (its worker thread and the Python loop share it), then one thread
# per core, twice as many environments, each step taking the first half that is ready.
"${peer[@]}" --cpus "${PITCHCRAFT_PEER_CORE:-$((cores - 1))}" >"$out/peer_one_core.txt" || true
cat "$out/peer_one_core.txt"
if ! grep -q '^error' "$out/peer_one_core.txt"; then
  "${peer[@]}" --envs $((2 * cores)) --batch "$cores" --threads "$cores" >"$out/peer_all_cores.txt" || true
  cat "$out/peer_all_cores.txt"
fi

echo "==> the table (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
"$python" bench/agents_table.py "$out"
