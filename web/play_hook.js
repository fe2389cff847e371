// play.html's one hook for tests and measurements, window.pitchcraft (README, "Play in the
// browser"). install(read, members): every function of `read` becomes a property that reads it
// (phase, frame, ...); `members` go in as they are (setSpeed, announcements, ...); workMs is the
// page's work per animation frame (its host frames and the drawing), which timing() sums up.
"use strict";
const PitchcraftPlayHook = (() => {
  function install(read, members, workMs) {
    const hook = {
      ...members,
      beforeFrame: null,  // called before every host frame with its number (the tests press keys there)
      timing() {
        const s = [...workMs].sort((a, b) => a - b);
        const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
        return { frames: s.length, meanMs: s.reduce((a, b) => a + b, 0) / Math.max(1, s.length), medianMs: at(0.5), p99Ms: at(0.99), maxMs: s[s.length - 1] };
      },
    };
    for (const [name, get] of Object.entries(read)) Object.defineProperty(hook, name, { get, enumerable: true });
    window.pitchcraft = hook;
    return hook;
  }

  return { install };
})();
