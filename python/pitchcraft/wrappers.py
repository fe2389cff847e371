"""Reward shaping for MatchEnv: goals alone are rare, so early training may want denser terms."""

import gymnasium

from . import observation_fields


class ShapedReward(gymnasium.Wrapper):
    """Adds to MatchEnv's reward (goals scored minus conceded) two dense terms:

    - ball_progress * (the ball's advance toward the goal the agent attacks in the step, in
      half-lengths of the pitch: carrying it from the own goal line to the other is
      +2 * ball_progress);
    - possession per step while a player of the agent's team holds the ball, and minus it
      while the other team does.

    Both come from the observation (its fields "ball" and "holder"), so the wrapper works on
    either observation form. info["shaped"] holds the two terms of the step; the goals' reward
    is reward - sum(info["shaped"].values()).
    """

    def __init__(self, env, ball_progress=0.1, possession=0.001):
        super().__init__(env)
        fields = {f.name: f for f in observation_fields()}
        missing = {"ball", "holder"} - fields.keys()
        if missing:
            raise ValueError(f"ShapedReward needs the observation fields {sorted(missing)}")
        self._fields = fields
        self.ball_progress = float(ball_progress)
        self.possession = float(possession)
        self._last_y = None

    def _field(self, obs, name):
        if isinstance(obs, dict):
            return obs[name]
        f = self._fields[name]
        return obs[f.offset:f.offset + f.size]

    def reset(self, **kwargs):
        obs, info = self.env.reset(**kwargs)
        self._last_y = float(self._field(obs, "ball")[1])
        return obs, info

    def step(self, action):
        obs, reward, terminated, truncated, info = self.env.step(action)
        y = float(self._field(obs, "ball")[1])  # over the half length, +1 at the goal attacked
        progress = self.ball_progress * (y - self._last_y)
        self._last_y = y
        _, own, other = self._field(obs, "holder")
        possession = self.possession * (float(own) - float(other))
        info = {**info, "shaped": {"ball_progress": progress, "possession": possession}}
        return obs, reward + progress + possession, terminated, truncated, info
