"""PPO (stable-baselines3) on the person's player: first the empty_goal drill, then run_at_keeper,
a few minutes on the CPU. Writes to --out (default runs/ppo):

  curve.json, curve.png   the scoring rate (share of episodes with a goal) against steps
  ppo.zip                 the model; policy.json the exported policy (pitchcraft.export_policy)
  evaluation.json         the learned policy, a random policy and the engine on the same seeds

    pip install torch==2.13.0 && pip install '.[train]'
    python examples/train_ppo.py --out runs/ppo
"""

import argparse
import json
import os
import time

import gymnasium
import numpy as np
import torch
from stable_baselines3 import PPO
from stable_baselines3.common.callbacks import BaseCallback
from stable_baselines3.common.env_util import make_vec_env

import pitchcraft
import pitchcraft.evaluate as ev
from pitchcraft.policy import SB3Policy

FRAME_SKIP = 4


class ScoringRate(BaseCallback):
    """The share of the last `window` episodes that ended in a goal, every `every` steps (the
    goals' reward alone: the shaped terms taken off)."""

    def __init__(self, stage, points, every=2048, window=100):
        super().__init__()
        self.stage, self.points, self.every, self.window = stage, points, every, window
        self.outcomes, self.next = [], every
        self.offset = points[-1]["steps"] if points else 0
        self.goals = None

    def _on_step(self):
        rewards, infos, dones = self.locals["rewards"], self.locals["infos"], self.locals["dones"]
        if self.goals is None:
            self.goals = np.zeros(len(rewards))
        for i, info in enumerate(infos):
            self.goals[i] += rewards[i] - sum(info.get("shaped", {}).values())
            if dones[i]:
                self.outcomes.append(1.0 if self.goals[i] > 0.5 else 0.0)
                self.goals[i] = 0.0
        if self.num_timesteps >= self.next and self.outcomes:
            recent = self.outcomes[-self.window:]
            self.points.append({"stage": self.stage, "steps": self.offset + self.num_timesteps,
                                "scoring_rate": float(np.mean(recent)), "episodes": len(self.outcomes)})
            self.next += self.every
        return True


class DribbleProgress(gymnasium.Wrapper):
    """Adds `scale` times the ball's advance toward the goal (in half-lengths) in a step after
    which the agent's team still holds it: carrying the ball closer pays, a long shot does not.
    info["shaped"] holds the term, so the goals' reward stays reward - sum(info["shaped"])."""

    BALL_Y, HOLDER_OWN = 1, 117  # the observation's ball y and "held by the agent's team"

    def __init__(self, env, scale):
        super().__init__(env)
        self.scale, self.last = scale, None

    def reset(self, **kwargs):
        obs, info = self.env.reset(**kwargs)
        self.last = obs
        return obs, info

    def step(self, action):
        obs, reward, terminated, truncated, info = self.env.step(action)
        term = 0.0
        if obs[self.HOLDER_OWN] == 1.0 and not terminated:
            term = self.scale * float(obs[self.BALL_Y] - self.last[self.BALL_Y])
        self.last = obs
        info = {**info, "shaped": {"dribble": term}}
        return obs, reward + term, terminated, truncated, info


def shaped_env(scenario, dribble):
    env = pitchcraft.MatchEnv(scenario=scenario, frame_skip=FRAME_SKIP)
    return DribbleProgress(env, dribble) if dribble else env


def make_envs(scenario, n, seed, dribble=0.0):
    # Against the keeper a goal is rare at first: carrying the ball closer is rewarded a little too.
    return make_vec_env(shaped_env, n_envs=n, seed=seed, env_kwargs={"scenario": scenario, "dribble": dribble})


def train(stages, seed=0, n_envs=8, ent_coef=0.02, log=print):
    """PPO through the stages [(scenario, steps, dribble shaping)], one model throughout; returns
    it and its curve."""
    points, model = [], None
    for scenario, steps, dribble in stages:
        envs = make_envs(scenario, n_envs, seed, dribble)
        if model is None:
            model = PPO("MlpPolicy", envs, seed=seed, n_steps=256, batch_size=256, n_epochs=4, learning_rate=3e-4,
                        gamma=0.99, ent_coef=ent_coef, policy_kwargs={"net_arch": [64, 64]}, device="cpu", verbose=0)
        else:
            model.set_env(envs)
        t = time.perf_counter()
        model.learn(steps, callback=ScoringRate(scenario, points), reset_num_timesteps=True)
        last = points[-1]["scoring_rate"] if points else float("nan")
        log(f"{scenario}: {steps} steps in {time.perf_counter() - t:.0f} s, scoring rate {last:.2f}")
    return model, points


def evaluate(policy_file, scenarios, seeds):
    """Goals per episode of the learned policy, a random one and the engine's own play, on the same seeds."""
    learned = pitchcraft.load_policy(policy_file)
    rows = []
    for scenario in scenarios:
        for name, policy in (("learned (PPO)", learned), ("random", ev.RandomPolicy(0)), ("engine", None)):
            records = ev.play(seeds, scenario, policy, frame_skip=FRAME_SKIP)
            scored = sum(r["score"][0] > 0 for r in records)
            rows.append({"scenario": scenario, "policy": name, "episodes": len(records), "scored": scored,
                         "rate": ev.wilson(scored, len(records))._asdict(),
                         "shots": sum(r["teams"][0]["shots"] for r in records)})
    return rows


def plot(points, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(7, 3.6), dpi=110)
    for stage in dict.fromkeys(p["stage"] for p in points):
        xs = [p["steps"] for p in points if p["stage"] == stage]
        ys = [p["scoring_rate"] for p in points if p["stage"] == stage]
        ax.plot(xs, ys, label=stage)
    ax.set_xlabel("agent steps (4 frames each)")
    ax.set_ylabel("episodes with a goal (last 100)")
    ax.set_ylim(0, 1.02)
    ax.grid(alpha=0.3)
    ax.legend(loc="lower right")
    ax.set_title("PPO on the person's player: empty_goal, then run_at_keeper")
    fig.tight_layout()
    fig.savefig(path)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--out", default="runs/ppo")
    p.add_argument("--empty-goal-steps", type=int, default=60_000)
    p.add_argument("--keeper-steps", type=int, default=2_000_000)
    p.add_argument("--seed", type=int, default=0)
    p.add_argument("--eval-episodes", type=int, default=500)
    p.add_argument("--dribble", type=float, default=0.3, help="run_at_keeper's shaping (DribbleProgress)")
    p.add_argument("--ent-coef", type=float, default=0.03, help="PPO's entropy bonus")
    p.add_argument("--threads", type=int, default=2, help="torch's threads")
    p.add_argument("--plot", default=None, help="also write the curve's picture here (e.g. docs/ppo_curve.png)")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    torch.set_num_threads(a.threads)
    model, points = train([("empty_goal", a.empty_goal_steps, 0.0), ("run_at_keeper", a.keeper_steps, a.dribble)],
                          seed=a.seed, ent_coef=a.ent_coef)
    model.save(os.path.join(a.out, "ppo.zip"))
    policy_file = os.path.join(a.out, "policy.json")
    pitchcraft.export_policy(model, policy_file)
    # The exported file acts as the model does.
    obs = np.random.default_rng(0).normal(size=(256, pitchcraft.OBSERVATION_SIZE)).astype(np.float32)
    assert (pitchcraft.load_policy(policy_file)(obs) == SB3Policy(model)(obs)).all()
    with open(os.path.join(a.out, "curve.json"), "w") as f:
        json.dump(points, f, indent=1)
    plot(points, os.path.join(a.out, "curve.png"))
    if a.plot:
        plot(points, a.plot)
    seeds = range(1_000_000, 1_000_000 + a.eval_episodes)  # seeds the training never drew on purpose
    rows = evaluate(policy_file, ["empty_goal", "run_at_keeper"], seeds)
    with open(os.path.join(a.out, "evaluation.json"), "w") as f:
        json.dump(rows, f, indent=1)
    for r in rows:
        print(f"{r['scenario']:14} {r['policy']:14} scored in {r['scored']}/{r['episodes']} "
              f"({100 * r['rate']['estimate']:.1f}%, {100 * r['rate']['low']:.1f} to {100 * r['rate']['high']:.1f}), "
              f"{r['shots']} shots")


if __name__ == "__main__":
    main()
