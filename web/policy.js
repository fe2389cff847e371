// A policy file of the Python package (pitchcraft.export_policy, format "pitchcraft-policy 1":
// docs/agents.md) run in plain JavaScript: the layers of a small MLP over the observation vector
// that the module builds (webObserve), its action the largest logit of each part (direction,
// kick), as the package's load_policy computes it. parse() refuses a damaged file with a message
// that says what is wrong, for the start panel.
"use strict";
const PitchcraftPolicy = (() => {
  const FORMAT = "pitchcraft-policy 1";
  const ACTIVATIONS = ["tanh", "relu", "none"];

  // Base64 of little-endian float32s; null for text that is not base64.
  function floats(text) {
    if (typeof text !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 !== 0) return null;
    let bytes;
    try {
      bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch {
      return null;
    }
    if (bytes.length % 4 !== 0) return null;
    const view = new DataView(bytes.buffer);
    const out = new Float32Array(bytes.length / 4);
    for (let i = 0; i < out.length; ++i) out[i] = view.getFloat32(4 * i, true);
    return out;
  }

  // The policy of a file's text, for the module's observation layout; throws an Error whose
  // message names what is wrong.
  function parse(source, layout, size) {
    const bad = (what) => new Error(`This is not a usable policy file: ${what}.`);
    let doc;
    try {
      doc = JSON.parse(source);
    } catch {
      throw bad("it is not JSON (damaged, or another kind of file)");
    }
    if (!doc || typeof doc !== "object" || doc.format !== FORMAT) throw bad(`its format is not "${FORMAT}"`);
    const obs = doc.observation || {};
    if (obs.size !== size || obs.layout !== layout) {
      throw bad("it was made for another observation layout than this game's (export it again with this version)");
    }
    const nvec = doc.action && doc.action.nvec;
    if (!Array.isArray(nvec) || nvec.length !== 2 || !nvec.every((n) => Number.isInteger(n) && n > 0)) {
      throw bad("its action is not a direction and a kick (action.nvec)");
    }
    const frameSkip = doc.frame_skip === undefined ? 1 : doc.frame_skip;
    if (!Number.isInteger(frameSkip) || frameSkip < 1 || frameSkip > 100) throw bad("its frame_skip is not 1 to 100");
    if (!Array.isArray(doc.layers) || doc.layers.length === 0) throw bad("it has no layers");
    const layers = [];
    let inputs = size;
    doc.layers.forEach((l, i) => {
      if (!l || l.in !== inputs || !Number.isInteger(l.out) || l.out < 1 || !ACTIVATIONS.includes(l.activation)) {
        throw bad(`layer ${i + 1} does not fit (it must take ${inputs} inputs, with a known activation)`);
      }
      const weight = floats(l.weight), bias = floats(l.bias);
      if (!weight || weight.length !== l.out * l.in) throw bad(`the weights of layer ${i + 1} are damaged`);
      if (!bias || bias.length !== l.out) throw bad(`the biases of layer ${i + 1} are damaged`);
      if (!weight.every(Number.isFinite) || !bias.every(Number.isFinite)) {
        throw bad(`layer ${i + 1} holds a value that is not a number`);
      }
      layers.push({ inputs: l.in, outputs: l.out, activation: l.activation, weight, bias });
      inputs = l.out;
    });
    if (inputs !== nvec[0] + nvec[1]) throw bad(`its last layer gives ${inputs} values, not ${nvec[0] + nvec[1]}`);

    // The logits in float32 steps, as numpy computes the package's policy (sums in double, each
    // layer's result rounded to float32: the argmax is the same but for near-ties).
    function logits(observation) {
      let x = Float32Array.from(observation);
      for (const l of layers) {
        const y = new Float32Array(l.outputs);
        for (let o = 0; o < l.outputs; ++o) {
          let sum = 0;
          const row = o * l.inputs;
          for (let k = 0; k < l.inputs; ++k) sum += l.weight[row + k] * x[k];
          let v = Math.fround(sum + l.bias[o]);
          if (l.activation === "tanh") v = Math.tanh(v);
          else if (l.activation === "relu") v = Math.max(v, 0);
          y[o] = v;
        }
        x = y;
      }
      return x;
    }
    const argmax = (values, from, count) => {
      let best = from;
      for (let i = from + 1; i < from + count; ++i) if (values[i] > values[best]) best = i;
      return best - from;
    };
    return {
      layers: layers.length,
      frameSkip,
      // [direction, kick] for an observation.
      act(observation) {
        const z = logits(observation);
        return [argmax(z, 0, nvec[0]), argmax(z, nvec[0], nvec[1])];
      },
    };
  }

  // The start panel's file input: a chosen file is read and checked at once, and `note` says
  // what was loaded or what is wrong with it. layout() gives the module's observation layout
  // (a promise of { layout, size }). The player steers the person's player while a policy is
  // loaded: every frameSkip frames it observes and acts, the direction held in between and a
  // kick sent on the first frame only, as the vector environment plays an action.
  function attach(input, note, layout) {
    const player = {
      policy: null,
      name: "",
      decisions: 0,
      last: null,  // { observation, action } of the last decision, for the tests
      get active() { return this.policy !== null; },
      frameInput(match, frame) {
        const skip = this.policy.frameSkip;
        if (frame % skip === 0 || !this.last) {
          const observation = match.observe();
          this.last = { observation: Array.from(observation), action: this.policy.act(observation), frame };
          ++this.decisions;
          return match.agentInput(this.last.action[0], this.last.action[1]);
        }
        return match.agentInput(this.last.action[0], 0);
      },
      reset() { this.last = null; this.decisions = 0; },
    };
    input.addEventListener("change", async () => {
      player.policy = null;
      player.name = "";
      note.textContent = "";
      note.classList.remove("error");
      const file = input.files && input.files[0];
      if (!file) return;
      try {
        const { layout: l, size } = await layout();
        player.policy = parse(await file.text(), l, size);
        player.name = file.name;
        note.textContent = `${file.name}: the policy plays your player (${player.policy.layers} layers); the keys only pause.`;
      } catch (e) {
        note.textContent = `${file.name}: ${e.message}`;
        note.classList.add("error");
      }
    });
    return player;
  }

  return { parse, attach, FORMAT };
})();
if (typeof module !== "undefined") module.exports = PitchcraftPolicy;
