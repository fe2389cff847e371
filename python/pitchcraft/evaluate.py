"""Seeded matches played for their figures: one record per match from the host's own report (the
code of pitchcraft-sim's report.json), and the statistics table of many matches (the figures of
`pitchcraft-sim batch`'s summary.json), computed in one place from the records.

The table is a function of the set of records alone: they are put in seed order before anything
is added up, and every sum is of whole numbers or exact (math.fsum), so the matches played in
one process or in shards on a cluster give the same table, figure for figure.

    import pitchcraft.evaluate as ev
    records = ev.play(range(100), "counter_attack")          # the engine against itself
    print(ev.table_text(ev.summarize(records)))
    ev.head_to_head(my_policy, None, range(200), "run_at_keeper")  # against the engine's choices

A policy is any callable that takes a batch of observations (float32, (n, OBSERVATION_SIZE))
and returns their actions ((n, 2) whole numbers: direction, kick).
"""

import json
import math
from typing import Callable, Iterable, NamedTuple, Optional

import numpy as np

from . import _common, _core

Policy = Callable[[np.ndarray], np.ndarray]

# The per-team counts of a record, as the report names them.
TEAM_COUNTS = ("goals", "possessionMs", "kicks", "passes", "passesCompleted", "passesIntercepted", "shots",
               "shotsOnGoal", "throwIns", "corners", "offsides", "goalkeeperCatches", "tackles")


def match_record(report: dict) -> dict:
    """A match's record from its report (whole numbers only, so records add up exactly)."""
    result = report["result"]
    return {
        "seed": int(report["options"]["seed"]),
        "steps": int(report["options"]["steps"]),
        "finished": bool(result["finished"]),
        "endReason": result["endReason"],
        "frames": int(result["frames"]),
        "matchTimeMs": int(result["matchTimeMs"]),
        "score": [int(result["score"][0]), int(result["score"][1])],
        "teams": [{k: int(team[k]) for k in TEAM_COUNTS} for team in report["teams"]],
    }


class RandomPolicy:
    """Uniform random actions, seeded: the baseline a learned policy must beat."""

    def __init__(self, seed: int = 0):
        self._rng = np.random.default_rng(seed)

    def __call__(self, obs):
        n = len(obs)
        return np.stack([self._rng.integers(0, _core.DIRECTIONS, n), self._rng.integers(0, _core.KICKS, n)], axis=1)


def _mode(policy, opponent, agents):
    if opponent is not None:
        if policy is None:
            raise ValueError("a match between two policies needs both; give policy=None for the engine's side")
        return _core.AgentMode.BothTeams
    if policy is None:
        return _core.AgentMode.Engine
    if agents == "person":
        return _core.AgentMode.Person
    if agents == "team":
        return _core.AgentMode.Team0
    raise ValueError(f"agents must be 'person' (the person's player) or 'team' (every player of team 0); got {agents!r}")


def _actions(policy, obs, count):
    a = np.asarray(policy(obs))
    if a.shape != (count, _core.ACTION_SIZE):
        raise ValueError(f"the policy must return actions of shape ({count}, {_core.ACTION_SIZE}); got {a.shape}")
    return a


def play(seeds: Iterable[int], scenario: str = "11_vs_11", policy: Optional[Policy] = None,
         opponent: Optional[Policy] = None, *, agents: str = "person", num_envs: int = 16, threads: int = 1,
         frame_skip: int = 1, max_steps=None, players_per_team: int = 0, control_mode: int = 3, end_mode: int = 0,
         drill_seconds: float = 20.0, fps: int = 30, on_match: Optional[Callable[[dict], None]] = None) -> list:
    """Plays one episode per seed and returns their records in seed order.

    policy None and opponent None: the engine plays both teams. policy alone: it plays the
    person's player of team 0 (agents="person", as MatchEnv) or every player of team 0
    (agents="team"), the engine the rest. policy and opponent: team 0's players are the
    policy's agents, team 1's the opponent's (each sees its own team's frame).
    on_match(record) is called as each match ends."""
    seeds = [int(s) % 2**32 for s in seeds]
    if len(set(seeds)) != len(seeds):
        raise ValueError("seeds must be distinct: a match's record is keyed by its seed")
    if not seeds:
        return []
    mode = _mode(policy, opponent, agents)
    if end_mode == 6 and not max_steps and _common.check_scenario(scenario) in ("5_vs_5", "11_vs_11"):
        raise ValueError("end_mode 6 never ends a match: give max_steps")
    n = min(num_envs, len(seeds))
    core = _core.VectorEnv(num_matches=n, threads=threads, scenario=_common.check_scenario(scenario),
                           players_per_team=players_per_team, agents=mode, control_mode=control_mode,
                           frame_skip=frame_skip, max_steps=_common.check_max_steps(max_steps), fps=fps,
                           game_end_mode=end_mode, drill_seconds=drill_seconds, reports=True)
    a = core.agents_per_match
    half = a // 2
    obs = np.zeros((n, a, _core.OBSERVATION_SIZE), np.float32)
    actions = np.zeros((n, a, _core.ACTION_SIZE), np.int32)
    rewards = np.zeros((n, a), np.float32)
    terminated = np.zeros(n, np.bool_)
    truncated = np.zeros(n, np.bool_)
    core.bind(actions, obs, rewards, terminated, truncated)
    queue = list(reversed(seeds))
    playing = [None] * n  # the seed each slot plays, None once the queue ran dry
    for i in range(n):
        playing[i] = queue.pop()
    core.reset(np.array(playing, np.uint32), obs)
    records = {}
    while len(records) < len(seeds):
        if a:
            if mode == _core.AgentMode.BothTeams:
                actions[:, :half] = _actions(policy, obs[:, :half].reshape(-1, obs.shape[2]), n * half).reshape(
                    n, half, -1)
                actions[:, half:] = _actions(opponent, obs[:, half:].reshape(-1, obs.shape[2]), n * half).reshape(
                    n, half, -1)
            else:
                actions[:] = _actions(policy, obs.reshape(-1, obs.shape[2]), n * a).reshape(n, a, -1)
        core.step()
        for i in np.flatnonzero(terminated | truncated):
            seed = playing[i]
            if seed is not None:
                record = match_record(json.loads(core.last_report(int(i))))
                records[seed] = record
                if on_match:
                    on_match(record)
            playing[i] = queue.pop() if queue else None
            if playing[i] is not None:
                core.reset_match(int(i), playing[i], obs[i])
    return [records[s] for s in sorted(records)]


# ---------------------------------------------------------------------------------------------
# The table.

def _spread(values):
    """Mean and standard deviation (population) of whole numbers, exact up to the last rounding."""
    count = len(values)
    if not count:
        return {"mean": 0.0, "sd": 0.0}
    total = sum(values)
    squares = sum(v * v for v in values)
    mean = total / count
    variance = max(0, squares * count - total * total) / (count * count)
    return {"mean": round(mean, 4), "sd": round(math.sqrt(variance), 4)}


def summarize(records: Iterable[dict]) -> dict:
    """The statistics table of the matches (pitchcraft-sim batch's figures, with their spread).
    Records may come in any order and from any number of processes; each seed counts once (a
    seed given twice with different records is an error)."""
    by_seed = {}
    for r in records:
        old = by_seed.setdefault(r["seed"], r)
        if old is not r and old != r:
            raise ValueError(f"seed {r['seed']} has two different records")
    rs = [by_seed[s] for s in sorted(by_seed)]
    goals = [r["score"][0] + r["score"][1] for r in rs]
    wins0 = sum(r["score"][0] > r["score"][1] for r in rs)
    wins1 = sum(r["score"][1] > r["score"][0] for r in rs)
    histogram = {}
    for g in goals:
        histogram[str(g)] = histogram.get(str(g), 0) + 1
    team = [{k: sum(r["teams"][t][k] for r in rs) for k in TEAM_COUNTS} for t in range(2)]
    passes = team[0]["passes"] + team[1]["passes"]
    completed = team[0]["passesCompleted"] + team[1]["passesCompleted"]
    shares = [r["teams"][0]["possessionMs"] / (r["teams"][0]["possessionMs"] + r["teams"][1]["possessionMs"])
              for r in rs if r["teams"][0]["possessionMs"] + r["teams"][1]["possessionMs"] > 0]

    def per_match(key):
        return _spread([r["teams"][0][key] + r["teams"][1][key] for r in rs])

    def ratio(a, b):
        return round(a / b, 4) if b else 0.0

    return {
        "matches": len(rs),
        "finished": sum(r["finished"] for r in rs),
        "seeds": [rs[0]["seed"], rs[-1]["seed"]] if rs else [],
        "goals": {"perMatch": _spread(goals), "min": min(goals, default=0), "max": max(goals, default=0),
                  "histogram": dict(sorted(histogram.items(), key=lambda kv: int(kv[0]))),
                  "team0": _spread([r["score"][0] for r in rs]), "team1": _spread([r["score"][1] for r in rs]),
                  "team0Wins": wins0, "draws": len(rs) - wins0 - wins1, "team1Wins": wins1},
        "possessionTeam0": {"mean": round(math.fsum(shares) / len(shares), 4) if shares else 0.0,
                            "sd": round(float(np.std(shares)), 4) if shares else 0.0},
        "passing": {"passes": passes, "completed": completed, "completion": ratio(completed, passes),
                    "team0": ratio(team[0]["passesCompleted"], team[0]["passes"]),
                    "team1": ratio(team[1]["passesCompleted"], team[1]["passes"]), "perMatch": per_match("passes")},
        "perMatch": {"shots": per_match("shots"), "shotsOnGoal": per_match("shotsOnGoal"),
                     "throwIns": per_match("throwIns"), "corners": per_match("corners"),
                     "offsides": per_match("offsides"), "goalkeeperCatches": per_match("goalkeeperCatches"),
                     "tackles": per_match("tackles")},
        "frames": sum(r["frames"] for r in rs),
        "steps": sum(r["steps"] for r in rs),
    }


def table_text(s: dict) -> str:
    """The table for a terminal, as pitchcraft-sim batch prints its summary."""
    g = s["goals"]
    p = s["passing"]
    pm = s["perMatch"]

    def ms(d):
        return f"{d['mean']:.2f} ± {d['sd']:.2f}"

    lines = [
        f"{s['matches']} matches (seeds {s['seeds'][0]} to {s['seeds'][1]}), finished {s['finished']}"
        if s["seeds"] else "0 matches",
        f"  goals per match      {ms(g['perMatch'])} (min {g['min']}, max {g['max']}); team 0 won {g['team0Wins']}, "
        f"drew {g['draws']}, team 1 won {g['team1Wins']}",
        "  goals histogram      " + "  ".join(f"{k}:{v}" for k, v in g["histogram"].items()),
        f"  possession team 0    {100 * s['possessionTeam0']['mean']:.1f}% ± {100 * s['possessionTeam0']['sd']:.1f}",
        f"  pass completion      {100 * p['completion']:.1f}% of {p['passes']} passes (team 0 {100 * p['team0']:.1f}%, "
        f"team 1 {100 * p['team1']:.1f}%)",
        f"  per match            shots {ms(pm['shots'])} (on goal {ms(pm['shotsOnGoal'])}), passes {ms(p['perMatch'])}",
        f"                       throw-ins {ms(pm['throwIns'])}, corners {ms(pm['corners'])}, "
        f"offsides {ms(pm['offsides'])}",
        f"                       goalkeeper catches {ms(pm['goalkeeperCatches'])}, tackles {ms(pm['tackles'])}",
    ]
    return "\n".join(lines)


# ---------------------------------------------------------------------------------------------
# A match between two policies.

class Interval(NamedTuple):
    estimate: float
    low: float
    high: float


def wilson(successes: int, n: int, z: float = 1.959964) -> Interval:
    """The Wilson score interval of a binomial proportion (95% by default)."""
    if n == 0:
        return Interval(0.0, 0.0, 1.0)
    p = successes / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return Interval(p, max(0.0, centre - half), min(1.0, centre + half))


def bootstrap_mean(values, resamples: int = 2000, seed: int = 0, level: float = 0.95) -> Interval:
    """A seeded percentile bootstrap interval of a mean."""
    values = np.asarray(values, np.float64)
    if not len(values):
        return Interval(0.0, 0.0, 0.0)
    rng = np.random.default_rng(seed)
    means = values[rng.integers(0, len(values), (resamples, len(values)))].mean(axis=1)
    lo, hi = np.quantile(means, [(1 - level) / 2, (1 + level) / 2])
    return Interval(float(values.mean()), float(lo), float(hi))


def result_of(records: Iterable[dict]) -> dict:
    """Team 0's result over the matches: wins, draws, losses with Wilson 95% intervals of their
    rates, the score rate (a win 1, a draw 1/2) and the mean goal difference with seeded
    percentile-bootstrap 95% intervals."""
    rs = list(records)
    n = len(rs)
    diff = [r["score"][0] - r["score"][1] for r in rs]
    wins = sum(d > 0 for d in diff)
    losses = sum(d < 0 for d in diff)
    draws = n - wins - losses
    points = [1.0 if d > 0 else 0.5 if d == 0 else 0.0 for d in diff]
    return {"matches": n, "wins": wins, "draws": draws, "losses": losses,
            "win_rate": wilson(wins, n), "draw_rate": wilson(draws, n), "loss_rate": wilson(losses, n),
            "score_rate": bootstrap_mean(points), "goals_for": sum(r["score"][0] for r in rs),
            "goals_against": sum(r["score"][1] for r in rs), "goal_difference": bootstrap_mean(diff),
            "interval": "win/draw/loss rates: Wilson score, 95%; score rate and goal difference: "
                        "percentile bootstrap of the mean, 2000 resamples, seed 0, 95%"}


def head_to_head(policy: Optional[Policy], opponent: Optional[Policy], seeds: Iterable[int],
                 scenario: str = "11_vs_11", **options) -> dict:
    """policy (team 0) against opponent (team 1) over the seeded matches; opponent None: against
    the engine (policy plays the person's player, or options agents="team" every player of team
    0); policy None too: the engine against itself. Returns result_of the records, and them."""
    records = play(seeds, scenario, policy, opponent, **options)
    out = result_of(records)
    out["records"] = records
    return out


def result_text(r: dict) -> str:
    w, d, lo = r["win_rate"], r["draw_rate"], r["loss_rate"]
    gd = r["goal_difference"]
    return (f"{r['matches']} matches: won {r['wins']} ({100 * w.estimate:.1f}%, {100 * w.low:.1f} to {100 * w.high:.1f}), "
            f"drew {r['draws']} ({100 * d.estimate:.1f}%, {100 * d.low:.1f} to {100 * d.high:.1f}), "
            f"lost {r['losses']} ({100 * lo.estimate:.1f}%, {100 * lo.low:.1f} to {100 * lo.high:.1f}); "
            f"goals {r['goals_for']}:{r['goals_against']}, difference per match {gd.estimate:+.3f} "
            f"({gd.low:+.3f} to {gd.high:+.3f})")


def shards(seeds, size):
    """The seeds cut into shards of `size` (the last shorter)."""
    seeds = list(seeds)
    return [seeds[i:i + size] for i in range(0, len(seeds), size)]


__all__ = ["Interval", "RandomPolicy", "bootstrap_mean", "head_to_head", "match_record", "play", "result_of",
           "result_text", "shards", "summarize", "table_text", "wilson"]
