"""An agent that learns: a seeded, short PPO run (stable-baselines3) on the empty_goal drill
scores in more episodes than a random policy on the same seeds, and its exported policy file
acts as the model does."""

import numpy as np
import pytest

import pitchcraft
import pitchcraft.evaluate as ev
from pitchcraft.policy import PolicyFileError, SB3Policy

sb3 = pytest.importorskip("stable_baselines3")
SEEDS = range(5000, 5100)


@pytest.fixture(scope="module")
def model():
    import torch
    from stable_baselines3.common.env_util import make_vec_env

    torch.set_num_threads(1)
    envs = make_vec_env(pitchcraft.MatchEnv, n_envs=8, seed=0,
                        env_kwargs={"scenario": "empty_goal", "frame_skip": 4})
    m = sb3.PPO("MlpPolicy", envs, seed=0, n_steps=256, batch_size=256, n_epochs=4, ent_coef=0.02,
                policy_kwargs={"net_arch": [64, 64]}, device="cpu")
    m.learn(16_384)
    return m


def scored(records):
    return sum(r["score"][0] > 0 for r in records)


def test_ppo_scores_in_more_episodes_than_a_random_policy(model, tmp_path):
    learned = scored(ev.play(SEEDS, "empty_goal", SB3Policy(model), frame_skip=4))
    random = scored(ev.play(SEEDS, "empty_goal", ev.RandomPolicy(0), frame_skip=4))
    assert learned > random + 20, (learned, random)


def test_the_exported_policy_acts_as_the_model(model, tmp_path):
    path = tmp_path / "policy.json"
    pitchcraft.export_policy(model, path)
    policy = pitchcraft.load_policy(path)
    assert policy.frame_skip == 4
    obs = np.random.default_rng(1).normal(size=(512, pitchcraft.OBSERVATION_SIZE)).astype(np.float32)
    assert (policy(obs) == SB3Policy(model)(obs)).all()
    assert ev.play(SEEDS[:20], "empty_goal", policy, frame_skip=4) == \
        ev.play(SEEDS[:20], "empty_goal", SB3Policy(model), frame_skip=4)


@pytest.mark.parametrize("damage, message", [
    (lambda t: t[:300], "not a policy file"),
    (lambda t: t.replace('"format": "pitchcraft-policy 1"', '"format": "x"'), "not a policy file of format"),
    (lambda t: t.replace('"layout": "ball:0:6', '"layout": "ball:0:7'), "another observation layout"),
    (lambda t: t.replace('"weight": "', '"weight": "AAAA', 1), "weight has"),
    (lambda t: t.replace('"weight": "', '"weight": "!', 1), "not base64"),
])
def test_a_damaged_policy_file_says_what_is_wrong(model, tmp_path, damage, message):
    path = tmp_path / "policy.json"
    pitchcraft.export_policy(model, path)
    path.write_text(damage(path.read_text()))
    with pytest.raises(PolicyFileError, match=message):
        pitchcraft.load_policy(path)
