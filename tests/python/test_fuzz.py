"""Random arrays of any dtype, shape and values, and other objects, fed into every step: a
mistake is a TypeError or a ValueError, never a crash nor a step taken with it."""

import numpy as np
import pitchcraft
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp
from pitchcraft import _core

any_array = hnp.arrays(
    dtype=st.one_of(hnp.scalar_dtypes(), hnp.byte_string_dtypes(), hnp.unicode_string_dtypes(),
                    hnp.array_dtypes(allow_subarrays=True)),
    shape=hnp.array_shapes(min_dims=0, max_dims=4, min_side=0, max_side=4))
# Mostly the right shape and a whole-number dtype, so the range checks are reached too.
near_miss = hnp.arrays(dtype=hnp.integer_dtypes(endianness="=") | hnp.unsigned_integer_dtypes(endianness="="),
                       shape=st.sampled_from([(2,), (2, 2), (1, 2), (11, 2)]))
others = st.one_of(st.none(), st.integers(), st.floats(), st.text(max_size=3),
                   st.lists(st.integers(min_value=-2**70, max_value=2**70), max_size=4),
                   st.lists(st.lists(st.integers(-10, 10), max_size=3), max_size=3))
actions = st.one_of(any_array, near_miss, others)

SETTINGS = settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])


def survives(step, action):
    try:
        step(action)
    except (TypeError, ValueError):
        return


@SETTINGS
@given(action=actions)
def test_match_env(action):
    env = pitchcraft.MatchEnv()
    env.reset(seed=0)
    survives(env.step, action)
    env.step((0, 0))


@SETTINGS
@given(action=actions)
def test_vector_env(action):
    env = pitchcraft.MatchVectorEnv(2)
    env.reset(seed=0)
    survives(env.step, action)


@SETTINGS
@given(action=actions, agent=st.sampled_from(["team_0_player_0", "team_0_player_10", 3]))
def test_parallel_env(action, agent):
    env = pitchcraft.MatchParallelEnv()
    env.reset(seed=0)
    survives(env.step, {**{a: (0, 0) for a in env.agents}, agent: action})


@SETTINGS
@given(which=st.integers(0, 4), value=actions)
def test_core_step(which, value):
    core = _core.VectorEnv(num_matches=2)
    args = [np.zeros((2, 1, 2), np.int32), np.zeros((2, 1, _core.OBSERVATION_SIZE), np.float32),
            np.zeros((2, 1), np.float32), np.zeros(2, np.bool_), np.zeros(2, np.bool_)]
    core.reset(np.zeros(2, np.uint32), args[1])
    args[which] = value
    survives(lambda a: core.step(*a), args)
