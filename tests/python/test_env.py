"""MatchEnv, the Gymnasium environment of the person's player."""

import json

import gymnasium
import numpy as np
import pitchcraft
import pytest
from gymnasium.utils.env_checker import check_env


# The observation's bounds are left open on purpose (positions of players off the pitch, speeds).
@pytest.mark.filterwarnings("ignore:.*Box observation space (minimum|maximum) value is")
def test_check_env_passes_on_every_scenario(scenario):
    for form in ("vector", "dict"):
        # Made by the registry, so that the checker can make it again with other render modes.
        check_env(gymnasium.make("pitchcraft/Match-v0", scenario=scenario, observation_form=form, max_steps=50,
                                 render_mode="rgb_array").unwrapped)


def test_registered_for_make_with_its_options():
    env = gymnasium.make("pitchcraft/Match-v0", scenario=pitchcraft.scenario_names()[-1], frame_skip=2, max_steps=3)
    obs, _ = env.reset(seed=5)
    assert obs.shape == (pitchcraft.OBSERVATION_SIZE,) and obs.dtype == np.float32
    assert env.action_space == gymnasium.spaces.MultiDiscrete([9, 5])
    for _ in range(3):
        _, _, terminated, truncated, _ = env.step(env.action_space.sample())
        if terminated:
            break
    assert terminated or truncated


def episode(env, seed, steps=200):
    """Observations and rewards of an episode, the actions drawn from a generator seeded alike."""
    rng = np.random.default_rng(seed)
    obs, _ = env.reset(seed=seed)
    out = [obs.tobytes()]
    for _ in range(steps):
        obs, reward, terminated, truncated, _ = env.step(rng.integers(0, (9, 5)))
        out.append(obs.tobytes() + np.float32(reward).tobytes())
        if terminated or truncated:
            break
    return out


def test_a_seed_replays_the_same_episode(scenario):
    env = pitchcraft.MatchEnv(scenario)
    first = episode(env, 7)
    assert episode(env, 7) == first
    assert episode(pitchcraft.MatchEnv(scenario), 7) == first
    assert episode(env, 8) != first


def test_terminated_and_truncated_are_kept_apart():
    env = pitchcraft.MatchEnv(pitchcraft.scenario_names()[0], max_steps=4)
    env.reset(seed=1)
    flags = [env.step((0, 0))[2:4] for _ in range(4)]
    assert flags[:3] == [(False, False)] * 3 and flags[3] == (False, True)


def test_dict_form_holds_the_vector_by_field():
    vector_env = pitchcraft.MatchEnv(observation_form="vector")
    dict_env = pitchcraft.MatchEnv(observation_form="dict")
    v, _ = vector_env.reset(seed=3)
    d, _ = dict_env.reset(seed=3)
    for f in pitchcraft.observation_fields():
        np.testing.assert_array_equal(d[f.name], v[f.offset:f.offset + f.size])
    assert sum(f.size for f in pitchcraft.observation_fields()) == pitchcraft.OBSERVATION_SIZE


BAD_ACTIONS = [
    ((9, 0), ValueError, "direction 9 is out of range 0 to 8"),
    ((-1, 0), ValueError, "direction -1"),
    ((0, 5), ValueError, "kick 5 is out of range 0 to 4"),
    ((0, 0, 0), ValueError, "shape (2,); got (3,)"),
    ([[0, 0]], ValueError, "shape (2,); got (1, 2)"),
    ((0.5, 1.0), TypeError, "float64"),
    (("a", "b"), TypeError, "whole numbers"),
    (None, TypeError, "whole numbers"),
    ([[0], [0, 1]], TypeError, "not an array"),
]


@pytest.mark.parametrize("action, error, words", BAD_ACTIONS, ids=[repr(c[0]) for c in BAD_ACTIONS])
def test_a_bad_action_names_the_value(action, error, words):
    env = pitchcraft.MatchEnv()
    env.reset(seed=0)
    with pytest.raises(error) as e:
        env.step(action)
    assert words in str(e.value)
    env.step((3, 1))  # the environment goes on


def test_step_without_reset_and_after_the_end_raise():
    env = pitchcraft.MatchEnv(max_steps=1)
    with pytest.raises(gymnasium.error.ResetNeeded):
        env.step((0, 0))
    env.reset(seed=0)
    assert env.step((0, 0))[3]
    with pytest.raises(gymnasium.error.ResetNeeded, match="reset"):
        env.step((0, 0))


@pytest.mark.parametrize("kwargs, words", [
    (dict(scenario="world_cup"), "unknown scenario 'world_cup'"),
    (dict(render_mode="human"), "render_mode"),
    (dict(observation_form="image"), "observation_form"),
    (dict(max_steps=-1), "max_steps"),
    (dict(frame_skip=0), "rame"),
])
def test_bad_options_raise(kwargs, words):
    with pytest.raises(ValueError, match=words):
        pitchcraft.MatchEnv(**kwargs)


def test_render_draws_the_pitch(scenario):
    env = pitchcraft.MatchEnv(scenario, render_mode="rgb_array")
    env.reset(seed=2)
    image = env.render()
    view = env.match_view()
    assert image.dtype == np.uint8 and image.ndim == 3 and image.shape[2] == 3
    # Four pixels a metre, four metres of ground around the lines.
    assert image.shape[:2] == (round(8 * (view["half_width"] + 4)), round(8 * (view["half_length"] + 4)))
    colours = {tuple(c) for c in image.reshape(-1, 3)}
    for team, colour in enumerate(pitchcraft.render.TEAM_COLOURS):
        assert (colour in colours) == (not view["parked"][team].all())  # a drill parks players off the picture
    assert pitchcraft.render.BALL in colours and pitchcraft.render.LINE in colours
    assert pitchcraft.MatchEnv(scenario).render() is None


def test_shaped_reward_adds_its_terms_to_the_goals():
    env = pitchcraft.ShapedReward(pitchcraft.MatchEnv("counter_attack", max_steps=300), ball_progress=1.0,
                                  possession=0.01)
    fields = {f.name: f for f in pitchcraft.observation_fields()}
    ball_y = fields["ball"].offset + 1
    holder = slice(fields["holder"].offset, fields["holder"].offset + 3)
    obs, _ = env.reset(seed=4)
    rng = np.random.default_rng(0)
    seen = set()
    for step in range(300):
        last = obs
        obs, reward, terminated, truncated, info = env.step(rng.integers(0, (9, 5)) if step else (1, 0))
        terms = info["shaped"]
        assert terms["ball_progress"] == pytest.approx(obs[ball_y] - last[ball_y])
        nobody, own, other = obs[holder]
        assert terms["possession"] == pytest.approx(0.01 * (own - other))
        assert reward - terms["ball_progress"] - terms["possession"] == pytest.approx(round(reward - sum(terms.values())))
        seen.add(terms["possession"])
        if terminated or truncated:
            break
    assert 0.01 in seen  # the attackers start with the ball and keep it in the first step


def run_episode(env, seed):
    env.reset(seed=seed)
    steps, done = 0, False
    while not done:
        _, _, terminated, truncated, _ = env.step((1, 0))
        steps, done = steps + 1, terminated or truncated
    return steps


def test_a_saved_replay_is_the_episodes_replay_file(tmp_path):
    env = pitchcraft.MatchEnv(keep_replay=True, max_steps=60, frame_skip=2)
    with pytest.raises(RuntimeError, match="reset"):
        env.save_replay(tmp_path / "none.jsonl")
    run_episode(env, 8)  # an episode before: not in the replay
    assert run_episode(env, 9) == 60
    path = tmp_path / "replay.jsonl"
    env.save_replay(path)
    lines = path.read_text().splitlines()
    header = json.loads(lines[0])
    assert isinstance(header, dict)
    frames = [json.loads(line) for line in lines[1:]]
    assert len(frames) == 120  # two host frames a step
    for frame in frames:
        assert {"f", "t", "s", "g", "b", "p"} <= frame.keys()
    assert [f["f"] for f in frames] == sorted(f["f"] for f in frames)
    assert frames[-1]["g"] == list(env.match_view()["score"])

    # A page: the viewer with the replay in it, beside its replay.jsonl.
    run_episode(env, 9)
    env.save_replay(tmp_path / "match.html")
    assert (tmp_path / "match.jsonl").read_text() == path.read_text()
    assert "<html" in (tmp_path / "match.html").read_text()[:2000].lower()

    with pytest.raises(RuntimeError, match="keep_replay=True"):
        pitchcraft.MatchEnv().save_replay(tmp_path / "x.jsonl")
    run_episode(env, 1)
    with pytest.raises(ValueError, match="no-such-folder"):
        env.save_replay(tmp_path / "no-such-folder" / "replay.jsonl")
