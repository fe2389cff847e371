"""What the three environments share: checking the caller's actions and options, the spaces,
the observation's dict form."""

import numpy as np
from gymnasium import spaces

from . import _core

_LIMITS = (("direction", _core.DIRECTIONS), ("kick", _core.KICKS))


def check_scenario(scenario):
    names = list(_core.scenario_names())
    if not isinstance(scenario, str) or scenario not in names:
        raise ValueError(f"unknown scenario {scenario!r}; the scenarios are {', '.join(names)}")
    return scenario


def check_max_steps(max_steps):
    if max_steps is None:
        return 0
    if isinstance(max_steps, bool) or not isinstance(max_steps, (int, np.integer)) or max_steps < 0:
        raise ValueError(f"max_steps must be None or a whole number of steps, 0 or more; got {max_steps!r}")
    return int(max_steps)


def check_render_mode(render_mode, modes):
    if render_mode is not None and render_mode not in modes:
        raise ValueError(f"render_mode must be None or one of {modes}; got {render_mode!r}")
    return render_mode


def action_space():
    return spaces.MultiDiscrete([_core.DIRECTIONS, _core.KICKS], dtype=np.int64)


def write_actions(action, out, names):
    """Checks `action` (any array-like of whole numbers of the shape of `out`, the last axis
    direction and kick) and writes it into `out`, the int32 buffer handed to the engine.
    names(index) names the agent of a row for the messages."""
    try:
        a = np.asarray(action)
    except Exception as e:  # ragged lists and objects numpy cannot take
        raise TypeError(f"{names(None)}: the action is not an array of whole numbers ({e})") from None
    if a.dtype.kind not in "iu":
        raise TypeError(f"{names(None)}: actions must be whole numbers (an integer dtype); got dtype {a.dtype}")
    if a.shape != out.shape:
        raise ValueError(f"{names(None)}: actions must have the shape {out.shape}; got {a.shape}")
    # One pass over all of it first (the usual case: every action in range), the search for the
    # culprit only when that fails.
    if a.size and (a.min() < 0 or any(a[..., column].max() >= limit for column, (_, limit) in enumerate(_LIMITS))):
        _raise_out_of_range(a, names)
    np.copyto(out, a, casting="unsafe")  # in range, so no value changes


def _raise_out_of_range(a, names):
    for column, (what, limit) in enumerate(_LIMITS):
        values = a[..., column]
        bad = (values < 0) | (values >= limit)
        if bad.any():
            index = np.argwhere(bad)[0]
            row = tuple(int(i) for i in index)
            raise ValueError(f"{names(row)}: {what} {values[tuple(index)]} is out of range 0 to {limit - 1}")


def observation_space(form):
    vector = spaces.Box(-np.inf, np.inf, (_core.OBSERVATION_SIZE,), np.float32)
    if form == "vector":
        return vector
    if form == "dict":
        return spaces.Dict({name: spaces.Box(-np.inf, np.inf, (size,), np.float32)
                            for name, _, size, _ in _core.observation_fields()})
    raise ValueError(f"observation_form must be 'vector' or 'dict'; got {form!r}")


def observation(vector, form):
    """An observation in its form, copied out of the engine's buffer."""
    if form == "vector":
        return vector.copy()
    return {name: vector[offset:offset + size].copy() for name, offset, size, _ in _core.observation_fields()}


def core_seed(seed, np_random):
    """The engine's seed of an episode: the caller's, or else one drawn from the environment's
    generator (itself seeded by the last seed given), so a seeded run repeats as a whole."""
    if seed is not None:
        return int(seed) % 2**32
    return int(np_random.integers(0, 2**32, dtype=np.uint64))
