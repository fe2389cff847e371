"""Reward shaping for MatchEnv: goals alone are rare, so early training may want denser terms."""

import gymnasium
import numpy as np

from . import _core


class ShapedReward(gymnasium.Wrapper):
    """Adds to MatchEnv's reward (goals scored minus conceded) two dense terms:

    - ball_progress * (the ball's advance toward the goal the agent attacks in the step, in
      half-lengths of the pitch: crossing the whole pitch forward is +2 * ball_progress);
    - possession per step while a player of the agent's team holds the ball, and minus it
      while the other team does.

    info["shaped"] holds the two terms of the step. The goal reward is unchanged, so
    `reward - info["shaped"]["ball_progress"] - info["shaped"]["possession"]` is the score's.
    """

    def __init__(self, env, ball_progress=0.1, possession=0.001):
        super().__init__(env)
        fields = {f[0]: f for f in _core.observation_fields()}
        if "ball" not in fields:
            raise ValueError("ShapedReward needs the observation field 'ball'")
        self._ball_y = fields["ball"][1] + 1  # x, y, height: y points at the goal attacked
        self.ball_progress = float(ball_progress)
        self.possession = float(possession)
        self._last_y = None

    def _ball(self, obs):
        vector = np.concatenate([obs[f[0]] for f in _core.observation_fields()]) if isinstance(obs, dict) else obs
        return float(vector[self._ball_y])

    def reset(self, **kwargs):
        obs, info = self.env.reset(**kwargs)
        self._last_y = self._ball(obs)
        return obs, info

    def step(self, action):
        obs, reward, terminated, truncated, info = self.env.step(action)
        view = self.env.unwrapped.match_view()
        y = self._ball(obs)
        progress = self.ball_progress * (y - self._last_y) / float(view["half_length"])
        self._last_y = y
        holder = view["holder"]
        possession = 0.0 if holder is None else (self.possession if holder[0] == 0 else -self.possession)
        info = {**info, "shaped": {"ball_progress": progress, "possession": possession}}
        return obs, reward + progress + possession, terminated, truncated, info
