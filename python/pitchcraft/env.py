"""MatchEnv: one match, the agent the person's player of team 0 with a person's controls."""

import os

import gymnasium
import numpy as np

from . import _common, _core, render


class MatchEnv(gymnasium.Env):
    """One match of Pitchcraft; the agent steers the person's player of team 0 as a person does
    on the page (eight directions or none, the kick to pass or switch player, the charged shot),
    the engine plays everyone else.

    Actions: MultiDiscrete([9, 5]), (direction, kick); see pitchcraft.DIRECTIONS and KICKS.
    Observations: float32 vectors laid out by pitchcraft.observation_fields(), in team 0's frame
    (the goal it attacks at +Y); observation_form="dict" gives one array per field instead.
    Reward: goals scored minus goals conceded in the step.
    terminated: the match (or the drill) ended; truncated: max_steps agent steps were taken.

    Arguments: scenario (one of pitchcraft.scenario_names()), control_mode (the engine's control
    mode for the person, 1 to 4), frame_skip (host frames per step, the action held), max_steps
    (None: no limit), players_per_team (0: the scenario's own), observation_form ("vector" or
    "dict"), render_mode (None or "rgb_array"), keep_replay (keep every frame of each episode for
    save_replay), fps (host frames per second of match time), end_mode (whole matches: the
    engine's end rule, 0 to 5 as gameEndMode, 6 never), drill_seconds (drills: the time limit).
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 30}

    def __init__(self, scenario="11_vs_11", *, control_mode=3, frame_skip=1, max_steps=None, players_per_team=0,
                 observation_form="vector", render_mode=None, keep_replay=False, fps=30, end_mode=0, drill_seconds=20.0):
        self._core = _core.VectorEnv(
            num_matches=1, threads=1, scenario=_common.check_scenario(scenario), players_per_team=players_per_team,
            agents=_core.AgentMode.Person, control_mode=control_mode, frame_skip=frame_skip,
            max_steps=_common.check_max_steps(max_steps), fps=fps,
            game_end_mode=end_mode, drill_seconds=drill_seconds)
        self.scenario = scenario
        self.render_mode = _common.check_render_mode(render_mode, self.metadata["render_modes"])
        self.metadata = {**self.metadata, "render_fps": fps / frame_skip}
        self._form = observation_form
        self.observation_space = _common.observation_space(observation_form)
        self.action_space = _common.action_space()
        self._keep_replay = bool(keep_replay)

        self._obs = np.zeros((1, 1, _core.OBSERVATION_SIZE), np.float32)
        self._actions = np.zeros((1, 1, _core.ACTION_SIZE), np.int32)
        self._rewards = np.zeros((1, 1), np.float32)
        self._terminated = np.zeros(1, np.bool_)
        self._truncated = np.zeros(1, np.bool_)
        # Checked once here: a step then hands the binding no arrays to check.
        self._core.bind(self._actions, self._obs, self._rewards, self._terminated, self._truncated)
        self._needs_reset = True
        self._started = False

    def reset(self, *, seed=None, options=None):
        super().reset(seed=seed)
        self._core.reset(np.array([_common.core_seed(seed, self.np_random)], np.uint32), self._obs)
        if self._keep_replay:
            self._core.keep_replay(0)
        self._needs_reset = False
        self._started = True
        return _common.observation(self._obs[0, 0], self._form), {}

    def step(self, action):
        if self._needs_reset:
            raise gymnasium.error.ResetNeeded(
                "step() before reset() or after the episode ended (terminated or truncated): call reset() first")
        _common.write_actions(action, self._actions[0, 0], lambda _: "MatchEnv.step")
        self._core.step()
        terminated, truncated = bool(self._terminated[0]), bool(self._truncated[0])
        self._needs_reset = terminated or truncated
        return (_common.observation(self._obs[0, 0], self._form), float(self._rewards[0, 0]), terminated,
                truncated, {})

    def render(self):
        if self.render_mode == "rgb_array":
            return render.draw_match(self._core.view(0))
        return None

    def match_view(self):
        """The match now: the pitch's size, the ball, the players, the holder, the score, the clock."""
        return self._core.view(0)

    def save_replay(self, path):
        """Writes the episode so far as a replay file that replay.html opens (replay.jsonl; for
        a path ending in .html, the viewer page with the replay in it and the .jsonl beside it)
        and forgets its frames (the next reset keeps them again); the environment must have been
        made with keep_replay=True."""
        if not self._keep_replay:
            raise RuntimeError("save_replay(): this environment keeps no replay; make it with keep_replay=True")
        if not self._started:
            raise RuntimeError("save_replay(): no episode yet; call reset() first")
        self._core.save_replay(0, os.fspath(path))
