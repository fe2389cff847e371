"""Seeded matches spread over a Ray cluster (`pip install .[ray]`): each task plays a shard of the
seeds with the vector environment, and the records come back keyed by seed, so the table of
`pitchcraft.evaluate.summarize` is the one of the same matches played in one process.

    import pitchcraft.ray as pr
    ev = pr.evaluate(range(100_000), "empty_goal", shard_size=500)   # ray.init() on this machine
    print(ev.table_text())

Progress is a tqdm bar of matches, moved as the matches of the running shards end. A shard whose
worker dies (a crash, a killed process, a lost node) is run again as a whole, up to `retries`
times; its records count once, as every record is keyed by its seed. Ctrl+C cancels the
cluster's tasks and raises Cancelled, which says how far it got and holds the records of the
finished shards.

From a shell: python -m pitchcraft.ray --matches 100000 --scenario empty_goal [--address ...]
"""

import argparse
import sys
import time
from typing import Iterable, Optional

import ray

from . import evaluate as _ev


class Cancelled(KeyboardInterrupt):
    """Ctrl+C during an evaluation: the cluster's tasks were cancelled. `partial` is the
    Evaluation of the shards that had finished."""

    def __init__(self, partial):
        super().__init__(f"cancelled: {partial.matches} of {partial.requested} matches had finished")
        self.partial = partial


class ShardFailed(RuntimeError):
    """A shard failed for a reason of its own (the policy raised, a bad option), or its worker
    died more often than `retries` allows."""


class Evaluation:
    """The records of an evaluation (in seed order) and how it went."""

    def __init__(self, records, requested, seconds, reruns, shard_count):
        self.records = records
        self.requested = requested
        self.seconds = seconds
        self.reruns = reruns  # shards run again after their worker died
        self.shards = shard_count

    @property
    def matches(self):
        return len(self.records)

    @property
    def matches_per_second(self):
        return self.matches / self.seconds if self.seconds > 0 else 0.0

    def summary(self):
        return _ev.summarize(self.records)

    def table_text(self):
        return _ev.table_text(self.summary())

    def result(self):
        return _ev.result_of(self.records)


@ray.remote(num_cpus=0)
class _Progress:
    """Matches finished by the running shard attempts, which report them as they end (the bar's
    count between two shards' returns)."""

    def __init__(self):
        self.done = {}

    def add(self, attempt, k):
        self.done[attempt] = self.done.get(attempt, 0) + k

    def drop(self, attempt):
        self.done.pop(attempt, None)

    def running(self, attempts):
        return sum(self.done.get(a, 0) for a in attempts)


@ray.remote(num_cpus=1, max_retries=0)
def _play_shard(seeds, scenario, policy, opponent, options, progress=None, attempt=None):
    # The retries are the caller's, shard by shard, so that a re-run is counted and bounded.
    pending, last = 0, time.monotonic()

    def on_match(_record):
        nonlocal pending, last
        pending += 1
        if time.monotonic() - last > 0.5:
            progress.add.remote(attempt, pending)
            pending, last = 0, time.monotonic()

    return _ev.play(seeds, scenario, policy, opponent, on_match=on_match if progress else None, **options)


_WORKER_DIED = (ray.exceptions.WorkerCrashedError, ray.exceptions.NodeDiedError,
                ray.exceptions.ObjectLostError, ray.exceptions.OwnerDiedError,
                getattr(ray.exceptions, "ActorDiedError", ray.exceptions.RayActorError),
                ray.exceptions.LocalRayletDiedError)


def evaluate(seeds: Iterable[int], scenario: str = "11_vs_11", policy=None, opponent=None, *,
             shard_size: int = 250, address: Optional[str] = None, retries: int = 3, progress: bool = True,
             max_in_flight: Optional[int] = None, **options) -> Evaluation:
    """Plays one episode per seed on the cluster (the arguments of pitchcraft.evaluate.play:
    policy and opponent are pickled to the workers, each shard on one core). address: the
    cluster's (None: the running one, or a new one on this machine). Returns an Evaluation."""
    seeds = [int(s) % 2**32 for s in seeds]
    if len(set(seeds)) != len(seeds):
        raise ValueError("seeds must be distinct: a match's record is keyed by its seed")
    if shard_size < 1:
        raise ValueError(f"shard_size must be 1 or more; got {shard_size!r}")
    if not ray.is_initialized():
        ray.init(address=address, ignore_reinit_error=True, log_to_driver=False)
    options = {"threads": 1, **options}
    work = _ev.shards(seeds, shard_size)
    if max_in_flight is None:
        max_in_flight = max(2, 2 * int(ray.cluster_resources().get("CPU", 1)))
    policy_ref = ray.put(policy)
    opponent_ref = ray.put(opponent)

    records = {}
    attempts = {}
    in_flight = {}  # ref -> shard index
    todo = list(range(len(work) - 1, -1, -1))
    reruns = 0
    bar = _progress_bar(len(seeds), scenario) if progress else None
    start = time.perf_counter()

    counter = _Progress.remote() if bar else None
    attempt_of = {}  # ref -> "shard.attempt", the key of its matches in the counter

    def submit(index):
        attempts[index] = attempts.get(index, 0) + 1
        attempt = f"{index}.{attempts[index]}"
        ref = _play_shard.remote(work[index], scenario, policy_ref, opponent_ref, options, counter, attempt)
        in_flight[ref] = index
        attempt_of[ref] = attempt

    try:
        while todo or in_flight:
            while todo and len(in_flight) < max_in_flight:
                submit(todo.pop())
            done, _ = ray.wait(list(in_flight), num_returns=1, timeout=0.5 if bar else None)
            if bar and not done:
                running = ray.get(counter.running.remote([attempt_of[r] for r in in_flight]))
                bar.update(max(0, len(records) + running - bar.n))
                continue
            for ref in done:
                index = in_flight.pop(ref)
                if counter:
                    counter.drop.remote(attempt_of.pop(ref))
                try:
                    shard_records = ray.get(ref)
                except _WORKER_DIED as e:
                    if attempts[index] > retries:
                        raise ShardFailed(f"shard {index} (seeds {work[index][0]} to {work[index][-1]}): its worker "
                                          f"died {attempts[index]} times; last: {type(e).__name__}") from e
                    reruns += 1
                    todo.append(index)
                    continue
                except ray.exceptions.RayTaskError as e:
                    raise ShardFailed(f"shard {index} (seeds {work[index][0]} to {work[index][-1]}) failed: "
                                      f"{e.cause!r}") from e
                for r in shard_records:
                    records.setdefault(r["seed"], r)
                if bar:
                    bar.update(max(0, len(records) - bar.n))
    except KeyboardInterrupt:
        for ref in in_flight:
            ray.cancel(ref, force=True)
        partial = Evaluation([records[s] for s in sorted(records)], len(seeds), time.perf_counter() - start, reruns,
                             len(work))
        if bar:
            bar.close()
        print(f"pitchcraft.ray: cancelled {len(in_flight)} running tasks; {partial.matches} of {len(seeds)} "
              f"matches had finished", file=sys.stderr)
        raise Cancelled(partial) from None
    except BaseException:
        for ref in in_flight:
            ray.cancel(ref, force=True)
        raise
    finally:
        if bar:
            bar.close()
    return Evaluation([records[s] for s in sorted(records)], len(seeds), time.perf_counter() - start, reruns,
                      len(work))


def _progress_bar(total, scenario):
    try:
        from tqdm import tqdm
    except ImportError:  # progress is a nicety: without tqdm, a line per tenth
        return _Lines(total)
    return tqdm(total=total, unit="match", desc=scenario, smoothing=0.1, file=sys.stderr)


class _Lines:
    def __init__(self, total):
        self.total, self.n, self.next = total, 0, max(1, total // 10)

    def update(self, k):
        self.n += k
        if self.n >= self.next or self.n == self.total:
            print(f"{self.n}/{self.total} matches", file=sys.stderr)
            self.next += max(1, self.total // 10)

    def close(self):
        pass


def main(argv=None):
    p = argparse.ArgumentParser(prog="python -m pitchcraft.ray",
                                description="Seeded matches of the engine against itself on a Ray cluster")
    p.add_argument("--matches", type=int, default=1000)
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--scenario", default="11_vs_11")
    p.add_argument("--shard-size", type=int, default=250)
    p.add_argument("--address", default=None, help="the cluster's address (default: a new one on this machine)")
    p.add_argument("--num-cpus", type=int, default=None, help="a new local cluster's cores")
    p.add_argument("--players", type=int, default=0)
    p.add_argument("--end-mode", type=int, default=0)
    p.add_argument("--max-steps", type=int, default=None)
    p.add_argument("--json", default=None, help="write the table as JSON to this file")
    a = p.parse_args(argv)
    if a.address is None:
        ray.init(num_cpus=a.num_cpus, log_to_driver=False)
    seeds = range(a.first_seed, a.first_seed + a.matches)
    try:
        ev = evaluate(seeds, a.scenario, shard_size=a.shard_size, address=a.address, players_per_team=a.players,
                      end_mode=a.end_mode, max_steps=a.max_steps)
    except Cancelled as c:
        print(c, file=sys.stderr)
        return 130
    print(ev.table_text())
    print(f"  {ev.matches} matches in {ev.seconds:.1f} s, {ev.matches_per_second:.1f} matches per second on "
          f"{int(ray.cluster_resources().get('CPU', 0))} cores; {ev.reruns} shards run again")
    if a.json:
        import json
        with open(a.json, "w") as f:
            json.dump({**ev.summary(), "seconds": ev.seconds, "reruns": ev.reruns}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
