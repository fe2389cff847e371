"""MatchParallelEnv: a PettingZoo parallel environment in which every player of team 0 is an
agent (and every player of team 1 too, for self-play)."""

import gymnasium
import numpy as np
from pettingzoo import ParallelEnv

from . import _common, _core, render

DECISIONS = ("none", "pass", "shot", "dribble")


class MatchParallelEnv(ParallelEnv):
    """One match; the agents are the players "team_T_player_P" of team 0 (both_teams=True: of
    both teams), each with MultiDiscrete([9, 5]) actions and its own observation vector in its
    team's frame (the goal it attacks at +Y). Players that are not agents are played by the
    engine. A reward is the goals the agent's team scored minus those it conceded in the step.

    With engine_hints (the default), infos[agent]["engine"] tells what the engine would have
    done for the agent's player in the last step: its target (x, y in the agent's frame), its
    role (the record's role number) and the ball carrier's decision ("none", "pass", "shot",
    "dribble").

    The other arguments are MatchEnv's.
    """

    metadata = {"name": "pitchcraft_match_v0", "render_modes": ["rgb_array"], "render_fps": 30,
                "is_parallelizable": True}

    def __init__(self, scenario="11_vs_11", *, both_teams=False, frame_skip=1, max_steps=None, players_per_team=0,
                 engine_hints=True, observation_form="vector", render_mode=None, fps=30, end_mode=0, drill_seconds=20.0):
        mode = _core.AgentMode.BothTeams if both_teams else _core.AgentMode.Team0
        self._core = _core.VectorEnv(
            num_matches=1, threads=1, scenario=_common.check_scenario(scenario), players_per_team=players_per_team,
            agents=mode, frame_skip=frame_skip, max_steps=_common.check_max_steps(max_steps), fps=fps,
            game_end_mode=end_mode, drill_seconds=drill_seconds,
            engine_hints=bool(engine_hints))
        self.scenario = scenario
        self.render_mode = _common.check_render_mode(render_mode, self.metadata["render_modes"])
        self.metadata = {**self.metadata, "render_fps": fps / frame_skip}
        self._hints = bool(engine_hints)
        self._form = observation_form
        count = self._core.agents_per_match
        self.possible_agents = [f"team_{self._core.agent_team(a)}_player_{self._core.agent_player(a)}"
                                for a in range(count)]
        self.agents = []
        self._index = {name: a for a, name in enumerate(self.possible_agents)}
        self.observation_spaces = {name: _common.observation_space(observation_form) for name in self.possible_agents}
        self.action_spaces = {name: _common.action_space() for name in self.possible_agents}

        self._obs = np.zeros((1, count, _core.OBSERVATION_SIZE), np.float32)
        self._actions = np.zeros((1, count, _core.ACTION_SIZE), np.int32)
        self._rewards = np.zeros((1, count), np.float32)
        self._terminated = np.zeros(1, np.bool_)
        self._truncated = np.zeros(1, np.bool_)
        # Checked once here: a step then hands the binding no arrays to check.
        self._core.bind(self._actions, self._obs, self._rewards, self._terminated, self._truncated)
        self._np_random = None

    def observation_space(self, agent):
        return self.observation_spaces[agent]

    def action_space(self, agent):
        return self.action_spaces[agent]

    def reset(self, seed=None, options=None):
        if seed is not None or self._np_random is None:
            self._np_random, _ = gymnasium.utils.seeding.np_random(seed)
        self._core.reset(np.array([_common.core_seed(seed, self._np_random)], np.uint32), self._obs)
        self.agents = list(self.possible_agents)
        return self._observations(), {name: {} for name in self.agents}

    def step(self, actions):
        if not self.agents:
            raise gymnasium.error.ResetNeeded(
                "step() before reset() or after the match ended (terminated or truncated): call reset() first")
        if not isinstance(actions, dict):
            raise TypeError(f"step(): actions must be a dict of agent name to action; got {type(actions).__name__}")
        for name in actions:
            if name not in self._index:
                raise ValueError(f"step(): {name!r} is not an agent of this match; the agents are "
                                 f"{', '.join(self.agents)}")
        for name in self.agents:
            if name not in actions:
                raise ValueError(f"step(): no action for agent {name!r}")
            _common.write_actions(actions[name], self._actions[0, self._index[name]], lambda _, n=name: f"agent {n}")
        self._core.step()

        names = self.agents
        observations = self._observations()
        rewards = {name: float(self._rewards[0, self._index[name]]) for name in names}
        terminated, truncated = bool(self._terminated[0]), bool(self._truncated[0])
        terminations = {name: terminated for name in names}
        truncations = {name: truncated for name in names}
        infos = self._infos()
        if terminated or truncated:
            self.agents = []
        return observations, rewards, terminations, truncations, infos

    def render(self):
        if self.render_mode == "rgb_array":
            return render.draw_match(self._core.view(0))
        return None

    def close(self):
        pass

    def _observations(self):
        return {name: _common.observation(self._obs[0, self._index[name]], self._form) for name in self.agents}

    def _infos(self):
        if not self._hints:
            return {name: {} for name in self.agents}
        target, role, decision = self._core.hints()
        infos = {}
        for name in self.agents:
            a = self._index[name]
            d = int(decision[0, a])
            infos[name] = {"engine": {"target": target[0, a].copy(), "role": int(role[0, a]),
                                      "decision": DECISIONS[d] if 0 <= d < len(DECISIONS) else "none"}}
        return infos


def parallel_env(**kwargs):
    """PettingZoo's usual entry: pitchcraft.parallel_env(scenario=..., both_teams=...)."""
    return MatchParallelEnv(**kwargs)
