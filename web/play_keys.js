// play.html's keys beside the person's own (web/controls.js): the second person's, and the
// page's shortcuts.
"use strict";
const PitchcraftPlayKeys = (() => {
  // The second person (two players): W, A, S, D run, F passes, or a second gamepad: its left
  // stick or d-pad runs, its bottom face button passes. options: aimBit(direction) and
  // keyBit(name) as web/controls.js takes them, active() two players are playing, playing() the
  // match runs (a kick counts only then).
  function secondPerson(options) {
    const aimKeys = { KeyW: "up", KeyS: "down", KeyA: "left", KeyD: "right" };
    const held = new Map();  // code -> the aim bit he holds
    let tapped = 0;          // a kick pressed since the last frame
    let padKick = false;

    // A key went down or up; true when it is one of his.
    function key(code, down, repeat) {
      if (!options.active()) return false;
      if (aimKeys[code]) {
        if (down) held.set(code, options.aimBit(aimKeys[code]));
        else held.delete(code);
        return true;
      }
      if (code === "KeyF") {
        if (down && !repeat && options.playing()) tapped |= options.keyBit("KeyPass");
        return true;
      }
      return false;
    }
    function padKeys() {
      let pads = [];
      try { pads = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter((p) => p && p.connected !== false); } catch { /* none */ }
      const gp = pads[1];
      if (!gp) { padKick = false; return 0; }
      const aim = options.aimBit;
      const on = (i) => Boolean(gp.buttons[i] && (gp.buttons[i].pressed || gp.buttons[i].value > 0.5));
      const x = gp.axes[0] || 0, y = gp.axes[1] || 0, edge = 0.3827 * Math.hypot(x, y), live = Math.hypot(x, y) > 0.35;
      let keys = (on(12) || (live && y < -edge) ? aim("up") : 0) | (on(13) || (live && y > edge) ? aim("down") : 0) |
                 (on(14) || (live && x < -edge) ? aim("left") : 0) | (on(15) || (live && x > edge) ? aim("right") : 0);
      if (on(0) && !padKick) keys |= options.keyBit("KeyPass");
      padKick = on(0);
      return keys;
    }
    // His keys for the next frame; a kick counts once.
    function frameKeys() {
      let keys = tapped | padKeys();
      tapped = 0;
      for (const bit of held.values()) keys |= bit;
      return keys;
    }
    // Everything held let go (a new match, the page lost the focus); with kick, a pending kick too.
    function release(kick) {
      held.clear();
      if (kick) tapped = 0;
    }
    return { key, frameKeys, release };
  }

  // The page's shortcuts. page: phase(), helpOpen(), openHelp(), closeHelp(), toggleMute(),
  // confirm() (Enter outside play), togglePause(), setSpeed(n), gameKey(code, down, repeat) (a
  // player's key: true when it was one).
  function attach(page) {
    const inField = (e) => e.target instanceof HTMLElement && e.target.matches("input, select, textarea");
    const onButton = (e) => e.target instanceof HTMLElement && e.target.matches("button, a");
    document.addEventListener("keydown", (e) => {
      const code = e.code, phase = page.phase();
      if (page.helpOpen()) {
        if (code === "Escape" || code === "KeyH" || e.key === "?" || code === "Enter" || code === "F1") { page.closeHelp(); e.preventDefault(); }
        else if (code === "Space" || code.startsWith("Arrow")) e.preventDefault();
        return;
      }
      if (code === "KeyH" || e.key === "?" || code === "F1") {
        if (!inField(e)) { page.openHelp(); e.preventDefault(); }
        return;
      }
      if (code === "KeyM" && !inField(e)) { page.toggleMute(); e.preventDefault(); return; }
      if (code === "Enter" || code === "NumpadEnter") {
        // A focused button other than Start keeps its own Enter.
        if (onButton(e) && e.target.id !== "start" && e.target.id !== "again" && e.target.id !== "resume") return;
        if (phase === "setup" || phase === "paused" || phase === "ended") { page.confirm(); e.preventDefault(); }
        return;
      }
      if (phase === "playing" || phase === "paused") {
        if (code === "KeyP" || code === "Escape") { page.togglePause(); e.preventDefault(); return; }
        if (code === "Digit1" || code === "Digit2" || code === "Digit4") { page.setSpeed(Number(code.slice(5))); e.preventDefault(); return; }
        if (page.gameKey(code, true, e.repeat)) { e.preventDefault(); return; }
      }
      // The page never scrolls by these keys; a focused field or button outside play keeps them.
      if ((code === "Space" || code.startsWith("Arrow")) && !inField(e) && !(onButton(e) && phase !== "playing")) e.preventDefault();
    });
    document.addEventListener("keyup", (e) => {
      if (page.gameKey(e.code, false, false) && !inField(e)) e.preventDefault();
    });
  }

  return { secondPerson, attach };
})();
