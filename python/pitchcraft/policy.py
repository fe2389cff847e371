"""Policy files: the weights of a small MLP that maps an agent's observation to its action, in a
JSON file that the package (numpy) and the page play.html (plain JavaScript, web/policy.js) both
run, to the same actions.

The format, "pitchcraft-policy 1":

    {
      "format": "pitchcraft-policy 1",
      "observation": {"size": 160, "layout": "ball:0:6,own_players:6:55,..."},
      "action": {"nvec": [9, 5]},
      "frame_skip": 4,
      "layers": [
        {"in": 160, "out": 64, "activation": "tanh", "weight": "<base64>", "bias": "<base64>"},
        ...
        {"in": 64, "out": 14, "activation": "none", "weight": "<base64>", "bias": "<base64>"}
      ]
    }

- observation.layout names the fields of the observation vector as the engine lists them
  (pitchcraft.observation_fields(): name:offset:size, joined by commas); a reader refuses a file
  made for another layout.
- Each layer computes activation(weight @ x + bias); weight is out x in, row by row, and both are
  little-endian float32, base64 encoded. Activations: "tanh", "relu", "none".
- frame_skip: host frames per decision, as the policy was trained (the action's direction held
  through them, its kick on the first); 1 when absent.
- The last layer's outputs are the logits of the action's parts, one after the other (nvec); the
  action takes the largest logit of each part (the first on a tie): the deterministic policy.
"""

import base64
import json
from typing import List

import numpy as np

from . import _core

FORMAT = "pitchcraft-policy 1"
ACTIVATIONS = ("tanh", "relu", "none")


def observation_layout() -> str:
    """The observation layout's name: every field's name, offset and size."""
    return ",".join(f"{name}:{offset}:{size}" for name, offset, size, _ in _core.observation_fields())


class PolicyFileError(ValueError):
    """A policy file that cannot be read: the message says what is wrong."""


def _b64(array):
    return base64.b64encode(np.ascontiguousarray(array, dtype="<f4").tobytes()).decode("ascii")


def _layers_of(model):
    """(weight, bias, activation) of each layer of an stable-baselines3 actor-critic's actor: its
    policy network and action head."""
    import torch.nn as nn  # only for a model of torch's

    policy = getattr(model, "policy", model)
    extractor = getattr(policy, "mlp_extractor", None)
    head = getattr(policy, "action_net", None)
    if extractor is None or head is None:
        raise TypeError("export_policy takes a stable-baselines3 actor-critic model (PPO, A2C) with an MLP policy")
    layers = []
    pending = None
    for module in list(extractor.policy_net) + [head]:
        if isinstance(module, nn.Linear):
            if pending is not None:
                layers.append((*pending, "none"))
            pending = (module.weight.detach().cpu().numpy(), module.bias.detach().cpu().numpy())
        elif isinstance(module, (nn.Tanh, nn.ReLU)):
            if pending is None:
                raise TypeError(f"an activation without a layer before it: {module}")
            layers.append((*pending, "tanh" if isinstance(module, nn.Tanh) else "relu"))
            pending = None
        else:
            raise TypeError(f"export_policy knows Linear, Tanh and ReLU layers; the model has {type(module).__name__}")
    layers.append((*pending, "none"))
    return layers


def export_policy(model, path, frame_skip: int = 4, nvec=(_core.DIRECTIONS, _core.KICKS)) -> dict:
    """Writes the deterministic actor of `model` (a stable-baselines3 PPO or A2C with an MLP
    policy, or a list of (weight, bias, activation) numpy layers) as a policy file; returns it.
    frame_skip: the environment's, that the policy was trained with."""
    if isinstance(frame_skip, bool) or not isinstance(frame_skip, int) or not 1 <= frame_skip <= 100:
        raise ValueError(f"frame_skip must be 1 to 100; got {frame_skip!r}")
    layers = model if isinstance(model, list) else _layers_of(model)
    size = _core.OBSERVATION_SIZE
    out = []
    for weight, bias, activation in layers:
        weight, bias = np.asarray(weight, np.float32), np.asarray(bias, np.float32)
        if weight.ndim != 2 or bias.shape != (weight.shape[0],) or weight.shape[1] != size:
            raise ValueError(f"layer {len(out)}: weight {weight.shape} and bias {bias.shape} do not take {size} inputs")
        if activation not in ACTIVATIONS:
            raise ValueError(f"layer {len(out)}: activation {activation!r} is not one of {ACTIVATIONS}")
        out.append({"in": int(weight.shape[1]), "out": int(weight.shape[0]), "activation": activation,
                    "weight": _b64(weight), "bias": _b64(bias)})
        size = weight.shape[0]
    if size != sum(nvec):
        raise ValueError(f"the last layer gives {size} logits; the action's parts {list(nvec)} take {sum(nvec)}")
    doc = {"format": FORMAT, "observation": {"size": _core.OBSERVATION_SIZE, "layout": observation_layout()},
           "action": {"nvec": [int(n) for n in nvec]}, "frame_skip": frame_skip, "layers": out}
    with open(path, "w") as f:
        json.dump(doc, f)
    return doc


class MLPPolicy:
    """A policy file's network in numpy: call it on a batch of observations for their actions."""

    def __init__(self, layers: List[tuple], nvec, frame_skip=1):
        self.layers = layers
        self.nvec = list(nvec)
        self.frame_skip = frame_skip

    def logits(self, obs):
        x = np.asarray(obs, np.float32)
        for weight, bias, activation in self.layers:
            x = x @ weight.T + bias
            if activation == "tanh":
                x = np.tanh(x)
            elif activation == "relu":
                x = np.maximum(x, 0.0)
        return x

    def __call__(self, obs):
        z = self.logits(obs)
        parts, start = [], 0
        for n in self.nvec:
            parts.append(np.argmax(z[:, start:start + n], axis=1))
            start += n
        return np.stack(parts, axis=1)


def load_policy(path) -> MLPPolicy:
    """Reads a policy file; a damaged one raises PolicyFileError saying what is wrong."""
    try:
        with open(path) as f:
            doc = json.load(f)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        raise PolicyFileError(f"{path}: not a policy file ({e})") from None
    return policy_from_dict(doc, str(path))


def policy_from_dict(doc, name="policy") -> MLPPolicy:
    def bad(what):
        return PolicyFileError(f"{name}: {what}")

    if not isinstance(doc, dict) or doc.get("format") != FORMAT:
        raise bad(f"not a policy file of format {FORMAT!r}")
    obs = doc.get("observation") or {}
    if obs.get("size") != _core.OBSERVATION_SIZE or obs.get("layout") != observation_layout():
        raise bad("made for another observation layout than this engine's")
    nvec = (doc.get("action") or {}).get("nvec")
    if not isinstance(nvec, list) or not all(isinstance(n, int) and n > 0 for n in nvec):
        raise bad("action.nvec must be a list of positive whole numbers")
    frame_skip = doc.get("frame_skip", 1)
    if isinstance(frame_skip, bool) or not isinstance(frame_skip, int) or not 1 <= frame_skip <= 100:
        raise bad("frame_skip must be 1 to 100")
    layers, size = [], _core.OBSERVATION_SIZE
    raw = doc.get("layers")
    if not isinstance(raw, list) or not raw:
        raise bad("no layers")
    for i, layer in enumerate(raw):
        if not isinstance(layer, dict) or layer.get("in") != size or not isinstance(layer.get("out"), int) \
                or layer["out"] < 1 or layer.get("activation") not in ACTIVATIONS:
            raise bad(f"layer {i}: 'in' must be {size}, 'out' a positive whole number, 'activation' one of "
                      f"{ACTIVATIONS}")
        arrays = []
        for key, count in (("weight", layer["out"] * size), ("bias", layer["out"])):
            try:
                data = base64.b64decode(layer.get(key, ""), validate=True)
            except (ValueError, TypeError):
                raise bad(f"layer {i}: {key} is not base64") from None
            if len(data) != 4 * count:
                raise bad(f"layer {i}: {key} has {len(data) // 4} floats; {count} expected")
            a = np.frombuffer(data, "<f4").astype(np.float32)
            if not np.isfinite(a).all():
                raise bad(f"layer {i}: {key} holds a value that is not a finite number")
            arrays.append(a)
        layers.append((arrays[0].reshape(layer["out"], size), arrays[1], layer["activation"]))
        size = layer["out"]
    if size != sum(nvec):
        raise bad(f"the last layer gives {size} logits; action.nvec {nvec} takes {sum(nvec)}")
    return MLPPolicy(layers, nvec, frame_skip)


class SB3Policy:
    """A stable-baselines3 model as a policy (its deterministic actions)."""

    def __init__(self, model):
        self.model = model

    def __call__(self, obs):
        return self.model.predict(obs, deterministic=True)[0]
