// play.html's start panel: its choices, remembered in this browser's storage for the page (with
// the sound's mute), a new match number, and the options of the match it starts.
"use strict";
const PitchcraftPanel = (() => {
  const el = (id) => document.getElementById(id);
  const STORE = "pitchcraft.play.options";
  const remembered = (() => { try { return JSON.parse(localStorage.getItem(STORE)) || {}; } catch { return {}; } })();
  function remember(changes) {
    Object.assign(remembered, changes);
    try { localStorage.setItem(STORE, JSON.stringify(remembered)); } catch { /* storage refused: forget */ }
  }

  function newSeed() {
    const v = new Uint32Array(1);
    crypto.getRandomValues(v);
    el("seed").value = String(1 + (v[0] % 9999));  // a number short enough to say or note down
  }

  // The panel's fields, with the choices remembered from the last match.
  function fill() {
    for (let i = 1; i <= 11; ++i) el("players").add(new Option(i === 11 ? "11, a full side" : String(i), String(i), i === 11, i === 11));
    for (const id of ["players", "controlMode", "endMode", "pitchSize", "difficulty"]) {
      const v = remembered[id];
      if (v !== undefined && [...el(id).options].some((o) => o.value === String(v))) el(id).value = String(v);
    }
    el("practice").checked = remembered.practice === true;
    el("twoPlayers").checked = remembered.twoPlayers === true;
    const showControlNote = () => { el("controlNote").textContent = PitchcraftWords.controlNotes[el("controlMode").value]; };
    el("controlMode").addEventListener("change", showControlNote);
    showControlNote();
    el("newSeed").addEventListener("click", newSeed);
    el("seed").addEventListener("input", () => el("seed").setCustomValidity(""));
  }

  // The match the panel asks for, remembered: { setup: { control, practice, end, drill, two },
  // options } (PitchcraftEngine.start's, with stdout), or null when its match number is no
  // number the engine takes (the field says so). policy: a policy plays the person's player.
  function read(policy) {
    const seed = Number(el("seed").value.trim());
    if (!Number.isInteger(seed) || seed === 0 || seed < -2147483648 || seed > 2147483647) {
      el("seed").setCustomValidity("a whole number, not 0, from -2147483648 to 2147483647");
      el("seed").reportValidity();
      return null;
    }
    const [halfLength, halfWidth] = el("pitchSize").value.split(",").map(Number);
    const control = Number(el("controlMode").value);
    const drill = control !== 0 ? el("drill").value : "";
    const setup = { control, practice: el("practice").checked && control !== 0, end: Number(el("endMode").value), drill,
                    two: el("twoPlayers").checked && control !== 0 && !drill && !policy };
    remember({ players: el("players").value, controlMode: el("controlMode").value, endMode: el("endMode").value,
               difficulty: el("difficulty").value,
               pitchSize: el("pitchSize").value, practice: el("practice").checked, twoPlayers: el("twoPlayers").checked });
    const options = { players: Number(el("players").value), controlMode: control, endMode: setup.end, seed,
                      halfLength, halfWidth, stdout: (t) => console.log(t.trimEnd()),
                      difficulty: control === 0 ? undefined : el("difficulty").value,
                      twoPlayers: setup.two, drill: drill || undefined,
                      // A policy plays as it was trained: without the page's skills.
                      skills: !policy };
    return { setup, options };
  }

  return { fill, read, newSeed, remember, muted: () => remembered.muted === true };
})();
