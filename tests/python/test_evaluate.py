"""Seeded evaluations: the records and the table (pitchcraft.evaluate), in one process and over a
local Ray cluster of two workers (pitchcraft.ray)."""

import os
import sys

import numpy as np
import pytest

import pitchcraft.evaluate as ev

SEEDS = list(range(1, 61))


def test_records_do_not_depend_on_how_the_matches_are_shared_out():
    # One slot, many slots, several threads: each match's record is its seed's alone.
    one = ev.play(SEEDS[:12], "counter_attack", num_envs=1)
    many = ev.play(SEEDS[:12], "counter_attack", num_envs=5, threads=2)
    assert one == many
    assert [r["seed"] for r in one] == SEEDS[:12]


def test_a_whole_match_has_the_batch_figures():
    [r] = ev.play([7], "5_vs_5", end_mode=1)
    assert r["finished"] and r["endReason"] == "ended"
    assert r["score"] == [r["teams"][0]["goals"], r["teams"][1]["goals"]]
    table = ev.summarize([r])
    assert table["goals"]["perMatch"]["mean"] == sum(r["score"])
    assert table["passing"]["passes"] == r["teams"][0]["passes"] + r["teams"][1]["passes"] > 0


def test_the_table_is_the_same_for_records_in_any_order_and_each_seed_counts_once():
    records = ev.play(SEEDS[:20], "run_at_keeper", ev.RandomPolicy(3), frame_skip=4)
    shuffled = list(reversed(records)) + records[:5]  # a shard delivered twice
    assert ev.summarize(shuffled) == ev.summarize(records)
    changed = dict(records[0], score=[9, 9])
    with pytest.raises(ValueError, match="two different records"):
        ev.summarize(records + [changed])


def test_two_policies_and_the_engine():
    # Both teams' agents act (BothTeams), and a policy's wrong answer is refused.
    stand = lambda obs: np.zeros((len(obs), 2), np.int64)  # noqa: E731
    r = ev.head_to_head(stand, ev.RandomPolicy(1), SEEDS[:6], "5_vs_5", end_mode=2)
    assert r["wins"] + r["draws"] + r["losses"] == 6
    assert r["win_rate"].low <= r["win_rate"].estimate <= r["win_rate"].high
    with pytest.raises(ValueError, match="shape"):
        ev.play([1], "empty_goal", lambda obs: np.zeros((len(obs), 3), np.int64))
    with pytest.raises(ValueError, match="distinct"):
        ev.play([1, 1], "empty_goal")


@pytest.mark.parametrize("successes, n, low, high", [
    (0, 10, 0.0, 0.2775), (5, 10, 0.2366, 0.7634), (10, 10, 0.7225, 1.0), (50, 100, 0.4038, 0.5962)])
def test_wilson_interval(successes, n, low, high):
    i = ev.wilson(successes, n)
    assert i.low == pytest.approx(low, abs=1e-4) and i.high == pytest.approx(high, abs=1e-4)


def test_the_package_and_its_evaluation_import_without_ray_or_torch():
    import subprocess
    code = ("import sys; sys.modules['ray'] = sys.modules['torch'] = None\n"
            "import pitchcraft, pitchcraft.evaluate as ev, pitchcraft.policy\n"
            "print(len(ev.play([1, 2], 'empty_goal')))")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "2"


# ---------------------------------------------------------------------------------------------
# Ray

ray = pytest.importorskip("ray")
import pitchcraft.ray as pray  # noqa: E402

# The workers cannot import this test module: its policies go to them by value.
ray.cloudpickle.register_pickle_by_value(sys.modules[__name__])


@pytest.fixture(scope="module")
def cluster():
    ray.init(num_cpus=2, include_dashboard=False, log_to_driver=False)
    yield
    ray.shutdown()


class DiesOnce:
    """Random actions; the worker that calls it the `at`-th time exits at once, unless the marker
    file says a worker did already (so the re-run goes through)."""

    def __init__(self, marker, at):
        self.marker, self.at, self.calls = marker, at, 0
        self.random = ev.RandomPolicy(5)

    def __call__(self, obs):
        self.calls += 1
        if self.calls == self.at and not os.path.exists(self.marker):
            open(self.marker, "w").close()
            os._exit(1)
        return self.random(obs)


def test_sharded_table_equals_the_single_process_one(cluster):
    alone = ev.play(SEEDS, "counter_attack")
    sharded = pray.evaluate(SEEDS, "counter_attack", shard_size=7)  # the progress bar too
    assert sharded.records == alone
    assert sharded.summary() == ev.summarize(alone)
    assert sharded.reruns == 0 and sharded.shards == 9


def test_a_worker_killed_mid_shard_loses_and_doubles_nothing(cluster, tmp_path):
    # RandomPolicy in each worker starts from its seed again, so the records of a policy object
    # depend on the shard cut: the reference is played shard by shard in the same cut.
    policy = DiesOnce(str(tmp_path / "died"), at=40)
    sharded = pray.evaluate(SEEDS[:30], "run_at_keeper", policy, shard_size=10, frame_skip=4, progress=False)
    assert os.path.exists(tmp_path / "died")
    assert sharded.reruns == 1
    reference = [r for shard in ev.shards(SEEDS[:30], 10)
                 for r in ev.play(shard, "run_at_keeper", ev.RandomPolicy(5), frame_skip=4)]
    assert [r["seed"] for r in sharded.records] == SEEDS[:30]
    assert sharded.records == reference


def test_a_policy_that_raises_fails_the_evaluation_with_its_error(cluster):
    def broken(obs):
        raise RuntimeError("no weights")

    with pytest.raises(pray.ShardFailed, match="no weights"):
        pray.evaluate(SEEDS[:4], "empty_goal", broken, shard_size=2, progress=False)
