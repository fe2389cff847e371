"""MatchVectorEnv: the engine's matches stepped together are the single environment's matches."""

import gymnasium
import numpy as np
import pitchcraft
import pytest
from gymnasium.vector import AutoresetMode

N = 4


def test_equal_to_single_envs_stepped_in_a_loop(scenario):
    """Several episodes each: a match reset by the next-step rule is the single environment reset
    with the seed the engine took for it (the view's)."""
    vec = pitchcraft.MatchVectorEnv(N, scenario, threads=3, max_steps=15)
    singles = [pitchcraft.MatchEnv(scenario, max_steps=15) for _ in range(N)]
    obs, _ = vec.reset(seed=100)
    for i, env in enumerate(singles):
        assert env.reset(seed=100 + i)[0].tobytes() == obs[i].tobytes()
    rng = np.random.default_rng(1)
    ended = [False] * N
    episodes = 0
    for _ in range(50):
        actions = rng.integers(0, (9, 5), size=(N, 2))
        obs, rewards, terminated, truncated, _ = vec.step(actions)
        for i, env in enumerate(singles):
            if ended[i]:
                o, r, te, tr = env.reset(seed=vec.match_view(i)["seed"])[0], 0.0, False, False
                episodes += 1
            else:
                o, r, te, tr, _ = env.step(actions[i])
            assert o.tobytes() == obs[i].tobytes()
            assert np.float32(r).tobytes() == rewards[i].tobytes()
            assert (te, tr) == (terminated[i], truncated[i])
            ended[i] = te or tr
    assert episodes >= 2 * N


def test_next_step_autoreset():
    vec = pitchcraft.MatchVectorEnv(2, max_steps=3)
    assert vec.metadata["autoreset_mode"] == AutoresetMode.NEXT_STEP
    first, _ = vec.reset(seed=1)
    for _ in range(3):
        _, _, terminated, truncated, _ = vec.step(np.zeros((2, 2), np.int64))
    assert truncated.all() and not terminated.any()
    obs, rewards, terminated, truncated, _ = vec.step(np.full((2, 2), 1))
    assert not terminated.any() and not truncated.any() and (rewards == 0).all()
    assert vec.observation_space.contains(obs)
    # The engine's next seed: a fresh episode, but the same one on every run.
    again = pitchcraft.MatchVectorEnv(2, max_steps=3)
    again.reset(seed=1)
    for _ in range(4):
        replayed = again.step(np.zeros((2, 2), np.int64))[0]
    np.testing.assert_array_equal(replayed, obs)


def test_buffers_are_allocated_once_and_copies_returned():
    vec = pitchcraft.MatchVectorEnv(2, copy=False)
    obs, _ = vec.reset(seed=0)
    step_obs = vec.step(np.zeros((2, 2), np.int32))[0]
    assert np.shares_memory(obs, step_obs)
    copying = pitchcraft.MatchVectorEnv(2)
    obs, _ = copying.reset(seed=0)
    assert not np.shares_memory(obs, copying.step(np.zeros((2, 2), np.int32))[0])


def test_make_vec_and_spaces():
    vec = gymnasium.make_vec("pitchcraft/Match-v0", num_envs=3, vectorization_mode="vector_entry_point",
                             max_steps=5)
    obs, _ = vec.reset(seed=2)
    assert obs.shape == (3, pitchcraft.OBSERVATION_SIZE)
    assert vec.action_space.shape == (3, 2)
    obs, *_ = vec.step(vec.action_space.sample())
    assert vec.observation_space.contains(obs)


@pytest.mark.parametrize("actions, error, words", [
    (np.zeros((3, 2), np.int64), ValueError, "shape (2, 2); got (3, 2)"),
    (np.array([[0, 0], [0, 7]]), ValueError, "env 1: kick 7 is out of range"),
    (np.zeros((2, 2), np.float32), TypeError, "float32"),
])
def test_bad_actions_name_the_env(actions, error, words):
    vec = pitchcraft.MatchVectorEnv(2)
    with pytest.raises(gymnasium.error.ResetNeeded):
        vec.step(np.zeros((2, 2), np.int32))
    vec.reset(seed=0)
    with pytest.raises(error) as e:
        vec.step(actions)
    assert words in str(e.value)


def test_seeds_given_one_per_env_and_rendering():
    vec = pitchcraft.MatchVectorEnv(2, render_mode="rgb_array")
    obs, _ = vec.reset(seed=[5, 9])
    single = pitchcraft.MatchEnv()
    assert single.reset(seed=9)[0].tobytes() == obs[1].tobytes()
    with pytest.raises(ValueError, match="2 seeds; got 3"):
        vec.reset(seed=[1, 2, 3])
    images = vec.render()
    assert len(images) == 2 and images[0].dtype == np.uint8 and images[0].shape[2] == 3
