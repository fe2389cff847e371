"""MatchVectorEnv: many matches stepped together by the engine's own threads, as one Gymnasium
vector environment."""

import gymnasium
import numpy as np
from gymnasium.vector import AutoresetMode, VectorEnv
from gymnasium.vector.utils import batch_space

from . import _common, _core, render


class MatchVectorEnv(VectorEnv):
    """num_envs matches of MatchEnv stepped in one call (the loop in C++, on `threads` threads,
    0 for one per core). The arrays are allocated once; observations, rewards and end flags are
    written into them by the engine and returned as copies (copy=False returns the arrays
    themselves, overwritten by the next step).

    Autoreset follows Gymnasium's next-step rule: a match that ended in a step is reset by the
    next step, whose action for it is ignored, and that step returns its first observation with
    reward 0, not terminated nor truncated. reset(seed=s) seeds match i with s + i; the matches
    reset by autoreset take their next seeds from the engine, so the whole run repeats.

    The other arguments are MatchEnv's (observations are vectors only).
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 30, "autoreset_mode": AutoresetMode.NEXT_STEP}

    def __init__(self, num_envs=1, scenario="11_vs_11", *, threads=0, control_mode=3, frame_skip=1, max_steps=None,
                 players_per_team=0, render_mode=None, copy=True, fps=30, end_mode=0, drill_seconds=20.0):
        if isinstance(num_envs, bool) or not isinstance(num_envs, (int, np.integer)) or num_envs < 1:
            raise ValueError(f"num_envs must be a whole number, 1 or more; got {num_envs!r}")
        self._core = _core.VectorEnv(
            num_matches=int(num_envs), threads=threads, scenario=_common.check_scenario(scenario),
            players_per_team=players_per_team, agents=_core.AgentMode.Person, control_mode=control_mode,
            frame_skip=frame_skip, max_steps=_common.check_max_steps(max_steps), fps=fps,
            game_end_mode=end_mode, drill_seconds=drill_seconds)
        self.num_envs = int(num_envs)
        self.scenario = scenario
        self.render_mode = _common.check_render_mode(render_mode, self.metadata["render_modes"])
        self.metadata = {**self.metadata, "render_fps": fps / frame_skip}
        self.copy = copy
        self.single_observation_space = _common.observation_space("vector")
        self.single_action_space = _common.action_space()
        self.observation_space = batch_space(self.single_observation_space, self.num_envs)
        self.action_space = batch_space(self.single_action_space, self.num_envs)

        n = self.num_envs
        self._obs = np.zeros((n, 1, _core.OBSERVATION_SIZE), np.float32)
        self._actions = np.zeros((n, 1, _core.ACTION_SIZE), np.int32)
        self._rewards = np.zeros((n, 1), np.float32)
        self._terminated = np.zeros(n, np.bool_)
        self._truncated = np.zeros(n, np.bool_)
        # Checked once here: a step then hands the binding no arrays to check.
        self._core.bind(self._actions, self._obs, self._rewards, self._terminated, self._truncated)
        self._seeds = np.zeros(n, np.uint32)
        self._started = False

    def reset(self, *, seed=None, options=None):
        whole = isinstance(seed, (int, np.integer)) and not isinstance(seed, bool)
        super().reset(seed=int(seed) if whole else None)
        if seed is None:
            self._seeds[:] = [_common.core_seed(None, self.np_random) for _ in range(self.num_envs)]
        elif whole:
            self._seeds[:] = [(int(seed) + i) % 2**32 for i in range(self.num_envs)]
        else:
            seeds = list(seed)
            if len(seeds) != self.num_envs:
                raise ValueError(f"reset(): seed must be an int or {self.num_envs} seeds; got {len(seeds)}")
            self._seeds[:] = [_common.core_seed(s, self.np_random) for s in seeds]
        self._core.reset(self._seeds, self._obs)
        self._started = True
        return self._out(self._obs[:, 0]), {}

    def step(self, actions):
        if not self._started:
            raise gymnasium.error.ResetNeeded("step() before reset(): call reset() first")
        _common.write_actions(actions, self._actions[:, 0],
                              lambda row: "MatchVectorEnv.step" if row is None else f"env {row[0]}")
        self._core.step()
        return (self._out(self._obs[:, 0]), self._out(self._rewards[:, 0]), self._out(self._terminated),
                self._out(self._truncated), {})

    def render(self):
        if self.render_mode == "rgb_array":
            return tuple(render.draw_match(self._core.view(i)) for i in range(self.num_envs))
        return None

    def match_view(self, i):
        """Match i now (as MatchEnv.match_view), its episode's seed among it."""
        return self._core.view(i)

    def _out(self, array):
        return array.copy() if self.copy else array
