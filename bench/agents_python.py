"""Agent steps per second of the pitchcraft package's vector environment, the call from Python
included, for scripts/bench_agents.sh.

One match on one thread first (against the match frame it wraps), then many. Two ways in: the binding's VectorEnv (pitchcraft._core), whose step takes numpy arrays that the
caller allocated once, with every player of both teams an agent, either given to each call
(`core`) or bound once (`core_bound`: the actions copied into the bound array before each call,
that copy timed alone as `copy_ns`); and the Gymnasium vector
environment (pitchcraft.MatchVectorEnv, one agent a match: the person's player), which checks
the actions and copies its results. Random actions, drawn beforehand, observations included.
Prints `key value` lines; when the package cannot be imported, `error ...` and exits with 2.
"""

from __future__ import annotations

import argparse
import functools
import os
import sys
import time


def parse_args() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--threads", default="1", help="comma-separated thread counts, e.g. 1,15")
    parser.add_argument("--matches-per-thread", type=int, default=16)
    parser.add_argument("--seconds", type=float, default=5.0, help="measured wall time of each run")
    return parser.parse_args()


def measure(step, seconds: float) -> tuple[int, float]:
    """Calls step() for about `seconds` after a short warm-up; returns the calls and their time."""
    for _ in range(20):
        step()
    calls = 0
    start = time.perf_counter()
    while True:
        for _ in range(10):
            step()
        calls += 10
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return calls, elapsed


def measure_and_print(kind: str, step_with, actions, seconds: float, threads: int, matches: int, agents: int) -> None:
    """Steps with the drawn actions in turn for about `seconds`; prints the figures of the run."""
    index = [0]

    def step() -> None:
        step_with(actions[index[0] % len(actions)])
        index[0] += 1

    calls, elapsed = measure(step, seconds)
    frames = calls * matches
    print(f"{kind} threads={threads} matches={matches} agents={agents} calls={calls} seconds={elapsed:.3f} "
          f"agent_steps_per_second={frames * agents / elapsed:.0f} match_frames_per_second={frames / elapsed:.0f} "
          f"ns_per_match_frame={elapsed / frames * 1e9:.0f}")


def random_actions(np, rng, shape, batches: int = 64):
    directions = rng.integers(0, 9, size=(batches, *shape), dtype=np.int32)
    kicks = rng.integers(0, 5, size=(batches, *shape), dtype=np.int32)
    return np.stack([directions, kicks], axis=-1)


def core_run(np, pitchcraft, threads: int, matches: int, seconds: float, bound: bool = False) -> None:
    core = pitchcraft._core
    env = core.VectorEnv(num_matches=matches, threads=threads, scenario="11_vs_11", agents=core.AgentMode.BothTeams)
    agents = env.agents_per_match
    obs = np.zeros((matches, agents, core.OBSERVATION_SIZE), np.float32)
    rewards = np.zeros((matches, agents), np.float32)
    terminated = np.zeros(matches, np.bool_)
    truncated = np.zeros(matches, np.bool_)
    env.reset(np.arange(1, matches + 1, dtype=np.uint32), obs)
    actions = random_actions(np, np.random.default_rng(7), (matches, agents))
    if not bound:
        measure_and_print("core", lambda a: env.step(a, obs, rewards, terminated, truncated), actions, seconds,
                          threads, matches, agents)
        return
    # Bound arrays: the call checks none of them; the actions are copied into the bound array first,
    # and that copy is timed alone, so that the table can take it off.
    given = np.zeros_like(actions[0])
    env.bind(given, obs, rewards, terminated, truncated)
    index = [0]

    def copy() -> None:
        np.copyto(given, actions[index[0] % len(actions)])
        index[0] += 1

    copies, copy_seconds = measure(copy, min(seconds, 1.0))
    print(f"copy matches={matches} agents={agents} copy_ns={copy_seconds / copies * 1e9:.0f}")

    def bound_step(a) -> None:
        np.copyto(given, a)
        env.step()

    measure_and_print("core_bound", bound_step, actions, seconds, threads, matches, agents)


def gymnasium_run(np, pitchcraft, threads: int, matches: int, seconds: float) -> None:
    env = pitchcraft.MatchVectorEnv(matches, "11_vs_11", threads=threads)
    env.reset(seed=1)
    actions = random_actions(np, np.random.default_rng(7), (matches,)).astype(np.int64)
    measure_and_print("gymnasium", env.step, actions, seconds, threads, matches, 1)
    env.close()


def main() -> None:
    args = parse_args()
    try:
        import numpy as np
        import pitchcraft
    except Exception as error:  # the package not built or not installed: reported, not raised
        print(f"error the pitchcraft package cannot be imported: {type(error).__name__}: {error}")
        sys.exit(2)
    print(f"python {sys.version.split()[0]} numpy {np.__version__} cores {os.cpu_count()}")
    counts = [(1, 1)] + [(int(t), int(t) * args.matches_per_thread) for t in args.threads.split(",")]
    for threads, matches in counts:
        for run in (core_run, functools.partial(core_run, bound=True), gymnasium_run):
            try:
                run(np, pitchcraft, threads, matches, args.seconds)
            except pitchcraft.EnvError as error:  # a build that cannot take this many: the others still run
                print(f"failed {getattr(run, '__name__', 'core_run bound')} threads={threads} matches={matches}: {error}")


if __name__ == "__main__":
    main()
