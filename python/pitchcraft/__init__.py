"""Pitchcraft's soccer matches for agents: a Gymnasium environment (``pitchcraft/Match-v0``),
a Gymnasium vector environment over many matches stepped in C++, and a PettingZoo parallel
environment in which every player of a team is an agent.

    import gymnasium, pitchcraft
    env = gymnasium.make("pitchcraft/Match-v0", scenario="11_vs_11")
"""

from importlib import metadata
from typing import NamedTuple

import gymnasium

from . import _core
from ._core import EnvError

__version__ = metadata.version("pitchcraft")

ACTION_SIZE: int = _core.ACTION_SIZE
DIRECTIONS: int = _core.DIRECTIONS  # 0 none, 1 to 8 clockwise from +Y (toward the goal attacked)
KICKS: int = _core.KICKS  # 0 none, 1 tap (pass or switch), 2 to 4 charged shot at 1/3, 2/3, full power
OBSERVATION_SIZE: int = _core.OBSERVATION_SIZE


class ObservationField(NamedTuple):
    name: str
    offset: int  # first float in an agent's observation vector
    size: int  # floats
    meaning: str


def observation_fields() -> list:
    """The fields of an agent's observation vector, in order (one home for the layout: the engine)."""
    return [ObservationField(*f) for f in _core.observation_fields()]


def scenario_names() -> list:
    """The scenarios: drills with their own start and end, and whole matches."""
    return list(_core.scenario_names())


from .env import MatchEnv  # noqa: E402
from .vector import MatchVectorEnv  # noqa: E402
from .parallel import MatchParallelEnv, parallel_env  # noqa: E402
from .wrappers import ShapedReward  # noqa: E402
from .policy import export_policy, load_policy  # noqa: E402

if "pitchcraft/Match-v0" not in gymnasium.registry:
    gymnasium.register(
        id="pitchcraft/Match-v0",
        entry_point="pitchcraft.env:MatchEnv",
        vector_entry_point="pitchcraft.vector:MatchVectorEnv",
        # The environment truncates by itself (max_steps), and checks its own order of calls.
        disable_env_checker=True,
    )

__all__ = [
    "ACTION_SIZE", "DIRECTIONS", "KICKS", "OBSERVATION_SIZE", "EnvError", "MatchEnv", "MatchParallelEnv",
    "MatchVectorEnv", "ObservationField", "ShapedReward", "export_policy", "load_policy", "observation_fields",
    "parallel_env", "scenario_names",
]
