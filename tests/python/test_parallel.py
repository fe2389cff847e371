"""MatchParallelEnv: every player of team 0 (and of team 1, for self-play) an agent."""

import gymnasium
import numpy as np
import pitchcraft
import pytest
from pettingzoo.test import parallel_api_test


def test_parallel_api_test_passes_on_every_scenario(scenario):
    parallel_api_test(pitchcraft.parallel_env(scenario=scenario, max_steps=200), num_cycles=200)
    parallel_api_test(pitchcraft.parallel_env(scenario=scenario, both_teams=True, max_steps=50), num_cycles=50)


def test_agents_are_named_by_team_and_player():
    env = pitchcraft.MatchParallelEnv("11_vs_11")
    assert env.possible_agents == [f"team_0_player_{p}" for p in range(11)]
    both = pitchcraft.MatchParallelEnv("11_vs_11", both_teams=True)
    assert both.possible_agents == [f"team_{t}_player_{p}" for t in (0, 1) for p in range(11)]


def test_all_eleven_players_driven_through_a_match_with_engine_hints():
    env = pitchcraft.MatchParallelEnv("11_vs_11", max_steps=100)
    observations, infos = env.reset(seed=3)
    assert set(observations) == set(env.possible_agents)
    steps = 0
    while env.agents:
        actions = {agent: env.action_space(agent).sample() for agent in env.agents}
        observations, rewards, terminations, truncations, infos = env.step(actions)
        steps += 1
        for agent, info in infos.items():
            hint = info["engine"]
            assert hint["target"].shape == (2,) and np.isfinite(hint["target"]).all()
            assert hint["decision"] in pitchcraft.parallel.DECISIONS
            assert isinstance(hint["role"], int)
    assert steps == 100 and all(truncations.values())
    with pytest.raises(gymnasium.error.ResetNeeded):
        env.step({})


def test_a_seed_replays_the_match():
    def run(seed):
        env = pitchcraft.MatchParallelEnv(max_steps=50)
        obs, _ = env.reset(seed=seed)
        rng = np.random.default_rng(seed)
        out = [obs["team_0_player_5"].tobytes()]
        while env.agents:
            obs, *_ = env.step({a: rng.integers(0, (9, 5)) for a in env.agents})
            out += [o.tobytes() for o in obs.values()]
        return out
    assert run(4) == run(4) and run(4) != run(5)


@pytest.mark.parametrize("change, error, words", [
    (lambda a: {**a, "team_0_player_3": (0, 9)}, ValueError, "agent team_0_player_3: kick 9 is out of range"),
    (lambda a: {**a, "team_0_player_2": (1.5, 0)}, TypeError, "agent team_0_player_2"),
    (lambda a: {**a, "team_1_player_0": (0, 0)}, ValueError, "'team_1_player_0' is not an agent"),
    (lambda a: {k: v for k, v in a.items() if k != "team_0_player_7"}, ValueError,
     "no action for agent 'team_0_player_7'"),
    (lambda a: list(a.values()), TypeError, "dict"),
])
def test_bad_actions_name_the_agent(change, error, words):
    env = pitchcraft.MatchParallelEnv()
    env.reset(seed=0)
    actions = {a: (0, 0) for a in env.agents}
    with pytest.raises(error) as e:
        env.step(change(actions))
    assert words in str(e.value)


def test_players_per_team_sets_the_agents_and_drills_keep_their_own():
    env = pitchcraft.MatchParallelEnv("11_vs_11", players_per_team=3, both_teams=True)
    assert env.possible_agents == [f"team_{t}_player_{p}" for t in (0, 1) for p in range(3)]
    drill = pitchcraft.MatchParallelEnv("counter_attack")
    assert len(drill.possible_agents) == 5
    with pytest.raises(ValueError, match="playersPerTeam"):
        pitchcraft.MatchParallelEnv("counter_attack", players_per_team=3)
