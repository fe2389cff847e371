"""The binding's checks of the caller's arrays: every mistake a Python exception that names the
argument, what was expected and what was given; nothing reaches C++ unchecked."""

import gc
import threading
import weakref

import numpy as np
import pytest
from pitchcraft import _core

N, O = 2, _core.OBSERVATION_SIZE


@pytest.fixture
def core():
    return _core.VectorEnv(num_matches=N, threads=2)


def arrays(agents=1):
    return dict(actions=np.zeros((N, agents, 2), np.int32), obs=np.zeros((N, agents, O), np.float32),
                rewards=np.zeros((N, agents), np.float32), terminated=np.zeros(N, np.bool_),
                truncated=np.zeros(N, np.uint8))


def test_step_writes_into_the_callers_arrays(core):
    a = arrays()
    core.reset(np.array([1, 2], np.uint32), a["obs"])
    a["obs"][:] = np.nan
    a["rewards"][:] = np.nan
    a["terminated"][:] = True
    core.step(**a)
    assert np.isfinite(a["obs"]).all() and np.isfinite(a["rewards"]).all()
    assert not a["terminated"].any()


BAD_STEP = [
    # argument, replacement, exception, words of the message
    ("actions", np.zeros((N, 1, 2), np.int64), TypeError, ["actions", "int32", "int64"]),
    ("actions", np.zeros((N, 1, 2), np.float32), TypeError, ["actions", "int32", "float32"]),
    ("actions", [[[0, 0]], [[0, 0]]], TypeError, ["actions", "list"]),
    ("actions", np.zeros((N, 2), np.int32), ValueError, ["actions", f"({N}, 1, 2)", f"({N}, 2)"]),
    ("actions", np.zeros((N, 1, 4), np.int32)[:, :, ::2], ValueError, ["actions", "C-contiguous"]),
    ("obs", np.zeros((N, 1, O), np.float64), TypeError, ["obs", "float32", "float64"]),
    ("obs", np.zeros((N, 1, O + 1), np.float32), ValueError, ["obs", f"({N}, 1, {O})", f"({N}, 1, {O + 1})"]),
    ("obs", np.zeros((N, 1, O), np.float32).astype(">f4"), TypeError, ["obs", "float32"]),
    ("rewards", np.zeros((N,), np.float32), ValueError, ["rewards", f"({N}, 1)", f"({N},)"]),
    ("terminated", np.zeros(N, np.int32), TypeError, ["terminated", "bool or uint8", "int32"]),
    ("truncated", None, TypeError, ["truncated", "NoneType"]),
]


@pytest.mark.parametrize("call", ["step", "bind"])
@pytest.mark.parametrize("arg, value, error, words", BAD_STEP, ids=[f"{c[0]}-{i}" for i, c in enumerate(BAD_STEP)])
def test_a_bad_array_is_an_exception_naming_it(core, call, arg, value, error, words):
    a = arrays()
    a[arg] = value
    with pytest.raises(error) as e:
        getattr(core, call)(**a)
    for w in [f"{call}()", *words]:
        assert w in str(e.value)


def test_read_only_outputs_and_shared_memory_are_refused(core):
    a = arrays()
    core.reset(np.array([1, 2], np.uint32), a["obs"])
    a["obs"].flags.writeable = False
    with pytest.raises(ValueError, match="obs must be writable"):
        core.step(**a)
    a = arrays()
    a["truncated"] = a["terminated"].view(np.uint8)
    with pytest.raises(ValueError, match="terminated and truncated share memory"):
        core.step(**a)
    a = arrays()
    a["rewards"] = a["obs"].reshape(-1)[:N].reshape(N, 1)
    with pytest.raises(ValueError, match="bind\\(\\): obs and rewards share memory"):
        core.bind(**a)
    a = arrays()
    a["actions"].flags.writeable = False  # an input may be read-only
    core.step(**a)


def test_bound_arrays_step_as_the_arrays_given():
    """step() without arguments uses bind()'s arrays, the actions refilled in place, and writes
    what step() with those arrays writes."""
    bound, given = _core.VectorEnv(num_matches=N, threads=2), _core.VectorEnv(num_matches=N, threads=2)
    a, b = arrays(), arrays()
    bound.bind(**a)
    bound.reset(np.array([3, 4], np.uint32), a["obs"])
    given.reset(np.array([3, 4], np.uint32), b["obs"])
    rng = np.random.default_rng(5)
    for _ in range(200):
        a["actions"][:] = b["actions"][:] = rng.integers(0, (9, 5), size=(N, 1, 2))
        bound.step()
        given.step(**b)
        for name in a:
            assert a[name].tobytes() == b[name].tobytes(), name


def test_step_without_arguments_needs_bound_arrays_and_started_matches():
    core = _core.VectorEnv(num_matches=N)
    with pytest.raises(ValueError, match="none bound; call bind"):
        core.step()
    core.bind(**arrays())
    with pytest.raises(ValueError, match="match 0 was never reset"):
        core.step()
    core.reset_match(0, 5, np.zeros((1, O), np.float32))
    with pytest.raises(ValueError, match="match 1 was never reset"):
        core.step()
    core.reset_match(1, 6, np.zeros((1, O), np.float32))
    core.step()


def test_bound_arrays_are_held_until_others_are_bound():
    """The caller may drop its references: the binding keeps the arrays alive while it writes them."""
    core = _core.VectorEnv(num_matches=N)
    core.reset(np.array([1, 2], np.uint32), np.zeros((N, 1, O), np.float32))
    first = arrays()
    obs = weakref.ref(first["obs"])
    core.bind(**first)
    del first
    gc.collect()
    assert obs() is not None
    core.step()
    assert np.isfinite(obs()).all()
    core.bind(**arrays())
    gc.collect()
    assert obs() is None
    core.step()


def test_out_of_range_actions_are_env_errors_and_move_no_match(core):
    a = arrays()
    core.reset(np.array([1, 2], np.uint32), a["obs"])
    core.step(**a)
    obs = a["obs"].copy()
    a["actions"][1, 0] = (_core.DIRECTIONS, 0)
    with pytest.raises(_core.EnvError) as e:
        core.step(**a)
    assert isinstance(e.value, ValueError)
    assert "match 1" in str(e.value) and f"direction {_core.DIRECTIONS}" in str(e.value)
    np.testing.assert_array_equal(a["obs"], obs)


def test_indices_and_config_are_checked():
    core = _core.VectorEnv(num_matches=2)
    with pytest.raises(ValueError, match="match 0 was never reset"):
        core.step(**arrays())
    core.reset_match(0, 5, np.zeros((1, O), np.float32))
    with pytest.raises(ValueError, match="match 1 was never reset"):
        core.step(**arrays())
    core = _core.VectorEnv(num_matches=1)
    with pytest.raises(IndexError, match="match 1"):
        core.view(1)
    with pytest.raises(IndexError, match="agent -1"):
        core.agent_team(-1)
    with pytest.raises(ValueError, match="no-such"):
        _core.VectorEnv(scenario="no-such")
    with pytest.raises(ValueError):
        _core.VectorEnv(num_matches=0)
    with pytest.raises(ValueError):
        _core.VectorEnv(frame_skip=0)


def test_threads_stepping_one_environment_take_turns():
    """The GIL is released during a step, so the binding itself keeps two at once apart."""
    core = _core.VectorEnv(num_matches=N, threads=2)
    core.reset(np.array([1, 2], np.uint32), np.zeros((N, 1, O), np.float32))
    errors = []

    def run():
        a = arrays()
        try:
            for _ in range(300):
                core.step(**a)
                core.view(0)
            assert np.isfinite(a["obs"]).all()
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(e)

    threads = [threading.Thread(target=run) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
