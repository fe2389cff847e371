"""Steps per second of the peer football environment, for the agents' benchmark.

Runs the peer's full-match scenario with random actions, on one process, and prints its steps
per second and the seconds of play they simulate, as `key value` lines that
scripts/bench_agents.sh reads. When the peer cannot be imported or built, prints why as
`error ...` and exits with 2: the benchmark goes on without it.

The peer steps its engine in physics steps of 10 ms (its engine's fixed input timestep) and
`physics_steps_per_frame` of them per environment step (10 by default): a step is 0.1 s of play.
"""

from __future__ import annotations

import argparse
import os
import sys
import time
from typing import NoReturn

PHYSICS_STEP_SECONDS = 0.010


def parse_args() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scenario", default="11_vs_11_stochastic")
    parser.add_argument("--envs", type=int, default=1, help="environments, one step of all at a time")
    parser.add_argument("--batch", type=int, default=0,
                        help="environments a step waits for (EnvPool's asynchronous mode when fewer than --envs; "
                             "default all)")
    parser.add_argument("--threads", type=int, default=1, help="EnvPool's worker threads")
    parser.add_argument("--seconds", type=float, default=20.0, help="measured wall time")
    parser.add_argument("--warmup", type=int, default=50, help="steps before the measurement")
    parser.add_argument("--cpus", default="", help="cores to pin to, e.g. 3 or 0-3 (default: none)")
    return parser.parse_args()


def fail(message: str) -> NoReturn:
    print(f"error {message}")
    sys.exit(2)


def pin(cpus: str) -> None:
    if not cpus:
        return
    chosen: set[int] = set()
    for part in cpus.split(","):
        first, _, last = part.partition("-")
        chosen.update(range(int(first), int(last or first) + 1))
    os.sched_setaffinity(0, chosen)


def main() -> None:
    args = parse_args()
    pin(args.cpus)
    try:
        import numpy as np
        import envpool
    except Exception as error:  # an absent or broken install, reported rather than raised
        fail(f"the peer is not installed: {type(error).__name__}: {error}")

    batch = args.batch or args.envs
    task = f"gfootball/{args.scenario}-v1"
    if task not in envpool.list_all_envs():
        fail(f"EnvPool {envpool.__version__} has no {task}")
    try:
        env = envpool.make_gymnasium(
            task, num_envs=args.envs, batch_size=batch, num_threads=args.threads, seed=1
        )
        env.async_reset()
    except Exception as error:
        fail(f"the peer does not start: {type(error).__name__}: {error}")

    # The environment's settings, as a dict.
    seconds_per_step = env.config["physics_steps_per_frame"] * PHYSICS_STEP_SECONDS
    rng = np.random.default_rng(1)
    actions = env.action_space.n

    # Asynchronous stepping: each call takes the first `batch` environments that are done and
    # sends them their next actions, so that no thread waits for the slowest of all.
    def step() -> None:
        info = env.recv()[-1]
        env.send(rng.integers(0, actions, size=batch, dtype=np.int32), info["env_id"])

    for _ in range(args.warmup):
        step()
    steps = 0
    start = time.perf_counter()
    cpu_start = time.process_time()
    while True:
        step()
        steps += batch
        elapsed = time.perf_counter() - start
        if elapsed >= args.seconds:
            break
    cpu = time.process_time() - cpu_start

    print(f"peer envpool {envpool.__version__} {task}")
    print(f"observation {'x'.join(map(str, env.observation_space.shape))} {env.observation_space.dtype}")
    print(f"actions {actions}")
    print(f"envs {args.envs}")
    print(f"batch {batch}")
    print(f"threads {args.threads}")
    print(f"players_per_step {env.config['max_num_players']}")
    print(f"seconds_of_play_per_step {seconds_per_step:g}")
    print(f"steps {steps}")
    print(f"wall_seconds {elapsed:.3f}")
    print(f"cpu_seconds {cpu:.3f}")
    print(f"steps_per_second {steps / elapsed:.1f}")
    print(f"play_seconds_per_second {steps * seconds_per_step / elapsed:.2f}")


if __name__ == "__main__":
    main()
