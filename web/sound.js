// The sounds of play.html, made by the Web Audio API in the page (no sound files): a kick, the
// referee's whistle and the crowd at a goal. Browsers let a page play only after a user gesture,
// so the audio context is made at the first one (unlock) and nothing plays before it; muted,
// nothing plays at all.
"use strict";
const PitchcraftSound = (() => {
  let ctx = null, out = null, noise = null;
  let muted = false;
  const played = [];  // the names of the sounds played, for the page's hook

  function unlock() {
    if (!ctx) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      ctx = new Context();
      out = ctx.createGain();
      out.gain.value = 0.5;
      out.connect(ctx.destination);
      // Two seconds of white noise, the stuff of the kick's slap and the crowd.
      noise = ctx.createBuffer(1, ctx.sampleRate * 2, ctx.sampleRate);
      const data = noise.getChannelData(0);
      for (let i = 0; i < data.length; ++i) data[i] = Math.random() * 2 - 1;
    }
    if (ctx.state === "suspended") ctx.resume();
  }

  // A gain that rises to `peak` in `attack` seconds from `at` and falls away by `at + length`.
  function envelope(at, peak, attack, length) {
    const g = ctx.createGain();
    g.gain.setValueAtTime(0.0001, at);
    g.gain.exponentialRampToValueAtTime(peak, at + attack);
    g.gain.exponentialRampToValueAtTime(0.0001, at + length);
    g.connect(out);
    return g;
  }

  function noiseSource(at, length, filterType, frequency, q) {
    const source = ctx.createBufferSource();
    source.buffer = noise;
    source.loop = true;
    const filter = ctx.createBiquadFilter();
    filter.type = filterType;
    filter.frequency.value = frequency;
    filter.Q.value = q;
    source.connect(filter);
    source.start(at, Math.random());
    source.stop(at + length);
    return filter;
  }

  const sounds = {
    // A thump that drops in pitch, and the slap of the boot; a harder kick is louder.
    kick(at, power = 0) {
      const loud = 0.5 + 0.5 * power;
      const body = ctx.createOscillator();
      body.frequency.setValueAtTime(160, at);
      body.frequency.exponentialRampToValueAtTime(45, at + 0.14);
      body.connect(envelope(at, 0.9 * loud, 0.004, 0.18));
      body.start(at);
      body.stop(at + 0.2);
      noiseSource(at, 0.05, "bandpass", 1800, 0.8).connect(envelope(at, 0.35 * loud, 0.002, 0.045));
    },
    // A pea whistle: a high tone trilled by the pea; `blows` lengths in seconds, full time has three.
    whistle(at, blows = [0.32]) {
      let t = at;
      for (const length of blows) {
        const tone = ctx.createOscillator();
        tone.type = "triangle";
        tone.frequency.value = 2750;
        const trill = ctx.createOscillator();
        trill.frequency.value = 32;
        const depth = ctx.createGain();
        depth.gain.value = 90;
        trill.connect(depth).connect(tone.frequency);
        tone.connect(envelope(t, 0.28, 0.015, length));
        for (const o of [tone, trill]) {
          o.start(t);
          o.stop(t + length + 0.05);
        }
        t += length + 0.16;
      }
    },
    // The crowd rising at a goal and dying away over a few seconds.
    crowd(at) {
      const length = 3.5;
      const voices = noiseSource(at, length, "bandpass", 700, 0.6);
      const g = ctx.createGain();
      g.gain.setValueAtTime(0.0001, at);
      g.gain.exponentialRampToValueAtTime(0.7, at + 0.35);
      g.gain.setValueAtTime(0.7, at + 1.2);
      g.gain.exponentialRampToValueAtTime(0.0001, at + length);
      voices.connect(g).connect(out);
      noiseSource(at, length, "lowpass", 300, 0.5).connect(envelope(at, 0.4, 0.5, length));
    },
  };

  // Plays a sound by name; false when it cannot (no gesture yet, or muted).
  function play(name, ...args) {
    if (!ctx || muted || ctx.state !== "running") return false;
    sounds[name](ctx.currentTime + 0.01, ...args);
    played.push(name);
    return true;
  }

  return {
    unlock,
    play,
    played,
    get muted() { return muted; },
    set muted(m) {
      muted = Boolean(m);
      if (out) out.gain.setTargetAtTime(muted ? 0 : 0.5, ctx.currentTime, 0.02);
    },
    // "none" before the first gesture, then the audio context's state.
    state: () => (ctx ? ctx.state : "none"),
  };
})();
