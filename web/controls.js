// What a person does on play.html, with the keyboard, a gamepad or the touch screen, turned into
// the host's input of one frame: the record's keyFlags, the power of his kick, his analog aim,
// and whether he sprints and presses.
//
// The kick is charged: the kick control (Space, the pad's bottom face button, the touch kick
// button) held down charges it, and its release kicks with the power of the time it was held.
// A press while the team does not hold the ball is a switch of player at once instead (where the
// match lets the person switch), and the pad's and the touch screen's switch button only ever
// switch. The aim is the union of the arrow keys, the pad's left stick and d-pad, and the touch
// stick, each in eight directions as the keys give them; a kick or switch without an aim goes
// the way of the last one. The stick's own angle goes with a kick too, as an analog aim (a
// shot's point in the goal mouth). The charge is timed in match time, the same at every speed.
// Sprint (Shift, the pad's right shoulder, the touch Sprint button) is held; so is press (X,
// the pad's right face button, the touch Press button), which sends his player at the ball
// carrier while the other side has it.
"use strict";
const PitchcraftControls = (() => {
  const deadZone = 0.35;  // of a stick's full travel
  // The standard mapping of the Gamepad API: the face buttons, Back and Start, the d-pad.
  const pad = { kick: 0, press: 1, switchPlayer: 2, sprint: 5, sprintTrigger: 7, practice: 8, start: 9, up: 12, down: 13,
                left: 14, right: 15 };

  // options: keyBit(name) the keyFlags bit of a key by its name in the record's list ("KeyPass";
  // 0 until the page has the list); aimBit(direction) the bit of a screen direction ("up",
  // "down", "left", "right"); worldAim(x, y) the world direction [x, y] of a screen one;
  // kickPower(seconds); matchMs() the match time played; situation() { teamHasBall, canSwitch,
  // practice, playing };
  // command(name) for the pad's Start and kick buttons outside play ("start", "kick").
  function create(options) {
    // The screen's directions as world bits, as the picture lies now (it turns on a phone).
    const bitsNow = () => ({ up: options.aimBit("up"), down: options.aimBit("down"), left: options.aimBit("left"),
                             right: options.aimBit("right") });
    let aimBits = bitsNow();
    const bit = options.keyBit;
    const keyAim = { ArrowUp: "up", KeyW: "up", ArrowDown: "down", KeyS: "down", ArrowLeft: "left", KeyA: "left",
                     ArrowRight: "right", KeyD: "right" };
    const aimMask = () => aimBits.up | aimBits.down | aimBits.left | aimBits.right;
    const heldKeys = new Map();  // code -> bit
    let tapped = 0;              // bits pressed since the last frame: a short tap counts once
    let stickAim = 0, padAim = 0;
    let stickVector = null, padVector = null;  // the analog aims, screen units
    const sprintHolders = new Set(), pressHolders = new Set();
    const kickHolders = new Set();  // the sources holding the kick control down now
    let chargeFrom = null;          // performance.now() when the charge began
    let kickDue = null;             // the power of a kick released since the last frame
    // The latest aim: a kick or switch without one goes this way; before any, right on the screen.
    let lastAim = null;
    const latestAim = () => lastAim ?? aimBits.right;
    let padButtons = [];            // the pad's buttons in the last poll
    let padId = null;

    // Eight directions from a vector in screen units (x right, y down), as the keys give them.
    function aimOf(x, y) {
      aimBits = bitsNow();
      const length = Math.hypot(x, y);
      if (!(length > deadZone)) return 0;
      const edge = 0.3827 * length;  // cos 67.5 degrees
      return (x > edge ? aimBits.right : 0) | (x < -edge ? aimBits.left : 0) | (y > edge ? aimBits.down : 0) |
             (y < -edge ? aimBits.up : 0);
    }

    function kickDown(source) {
      const s = options.situation();
      if (!s.playing) return;
      if (kickHolders.size === 0) {
        if (!s.teamHasBall && s.canSwitch) {
          tapped |= bit("KeyPass");  // without the ball the kick control switches player, at once
          return;
        }
        chargeFrom = options.matchMs();
      }
      kickHolders.add(source);
    }
    function kickUp(source) {
      if (!kickHolders.delete(source) || kickHolders.size > 0 || chargeFrom === null) return;
      kickDue = options.kickPower((options.matchMs() - chargeFrom) / 1000);
      chargeFrom = null;
    }
    function switchPlayer() {
      const s = options.situation();
      if (s.playing && !s.teamHasBall && s.canSwitch) tapped |= bit("KeyPass");
    }
    function practiceKey() {
      const s = options.situation();
      if (s.playing && s.practice) tapped |= bit("KeyReset");
    }

    // A key went down or up; true when it is one of the game's keys.
    function key(code, down, repeat) {
      if (keyAim[code]) {
        aimBits = bitsNow();
        const aimed = aimBits[keyAim[code]];
        if (down) {
          if (!repeat && options.situation().playing) tapped |= aimed;
          heldKeys.set(code, aimed);
        } else {
          heldKeys.delete(code);
        }
        return true;
      }
      if (code === "Space") {
        if (down && !repeat) kickDown("key");
        else if (!down) kickUp("key");
        return true;
      }
      if (code === "ShiftLeft" || code === "ShiftRight" || code === "KeyX") {
        const holders = code === "KeyX" ? pressHolders : sprintHolders;
        if (down) holders.add(code);
        else holders.delete(code);
        return true;
      }
      if (code === "Backspace") {
        if (down && !repeat) practiceKey();
        return true;
      }
      if (code === "F2") {
        if (down && !repeat && options.situation().playing) tapped |= bit("KeyDump");
        return true;
      }
      return false;
    }

    // The first gamepad, read once per animation frame; a pad plugged in later is found here.
    function pollPad() {
      let pads = [];
      try {
        pads = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(Boolean);
      } catch {
        // A browser that refuses the Gamepad API to this page: the keyboard and touch remain.
      }
      const gp = pads.find((p) => p.connected !== false) || null;
      padId = gp ? gp.id : null;
      if (!gp) {
        padAim = 0;
        padVector = null;
        padButtons = [];
        sprintHolders.delete("pad");
        pressHolders.delete("pad");
        kickUp("pad");
        return;
      }
      const now = gp.buttons.map((b) => Boolean(b && (b.pressed || b.value > 0.5)));
      const pressed = (i) => now[i] && !padButtons[i];
      const released = (i) => !now[i] && padButtons[i];
      const x = gp.axes[0] || 0, y = gp.axes[1] || 0;
      padVector = Math.hypot(x, y) > deadZone ? [x, y] : null;
      padAim = aimOf(x, y) | (now[pad.up] ? aimBits.up : 0) | (now[pad.down] ? aimBits.down : 0) |
               (now[pad.left] ? aimBits.left : 0) | (now[pad.right] ? aimBits.right : 0);
      const playing = options.situation().playing;
      if (pressed(pad.kick)) {
        if (playing) kickDown("pad");
        else options.command("kick");
      }
      if (released(pad.kick)) kickUp("pad");
      if (pressed(pad.switchPlayer)) switchPlayer();
      if (now[pad.sprint] || now[pad.sprintTrigger]) sprintHolders.add("pad");
      else sprintHolders.delete("pad");
      if (now[pad.press]) pressHolders.add("pad");
      else pressHolders.delete("pad");
      if (pressed(pad.practice)) practiceKey();
      if (pressed(pad.start)) options.command("start");
      padButtons = now;
    }

    // The touch stick and buttons: pointer events, so a mouse works on them too.
    function attachTouch(stick, knob, kickButton, switchButton, sprintButton, pressButton) {
      let stickPointer = null;
      const moveStick = (e) => {
        const r = stick.getBoundingClientRect();
        const radius = r.width / 2;
        let x = (e.clientX - r.left - radius) / radius, y = (e.clientY - r.top - radius) / radius;
        const length = Math.hypot(x, y);
        if (length > 1) { x /= length; y /= length; }
        knob.style.transform = `translate(${x * radius * 0.6}px, ${y * radius * 0.6}px)`;
        stickAim = aimOf(x, y);
        stickVector = Math.hypot(x, y) > deadZone ? [x, y] : null;
      };
      const endStick = (e) => {
        if (e.pointerId !== stickPointer) return;
        stickPointer = null;
        stickAim = 0;
        stickVector = null;
        knob.style.transform = "";
      };
      stick.addEventListener("pointerdown", (e) => {
        stickPointer = e.pointerId;
        stick.setPointerCapture(e.pointerId);
        moveStick(e);
        e.preventDefault();
      });
      stick.addEventListener("pointermove", (e) => { if (e.pointerId === stickPointer) moveStick(e); });
      stick.addEventListener("pointerup", endStick);
      stick.addEventListener("pointercancel", endStick);
      kickButton.addEventListener("pointerdown", (e) => {
        kickButton.setPointerCapture(e.pointerId);
        kickDown("touch");
        e.preventDefault();
      });
      for (const type of ["pointerup", "pointercancel"]) kickButton.addEventListener(type, () => kickUp("touch"));
      switchButton.addEventListener("pointerdown", (e) => { switchPlayer(); e.preventDefault(); });
      for (const [button, holders] of [[sprintButton, sprintHolders], [pressButton, pressHolders]]) {
        if (!button) continue;
        button.addEventListener("pointerdown", (e) => {
          button.setPointerCapture(e.pointerId);
          holders.add("touch");
          e.preventDefault();
        });
        for (const type of ["pointerup", "pointercancel"]) button.addEventListener(type, () => holders.delete("touch"));
      }
    }

    return {
      key,
      pollPad,
      attachTouch,
      // The input of the next frame: {keys, kickPower, aim, sprint, press}; a tap and a released
      // kick count once. aim is the stick's world direction, [0, 0] when the keys aim.
      frameInput() {
        let keys = tapped | stickAim | padAim;
        for (const held of heldKeys.values()) keys |= held;
        let kickPower = 0;
        if (kickDue !== null) {
          keys |= bit("KeyPass");
          kickPower = kickDue;
          kickDue = null;
        }
        // The library kicks only in an aim direction: a kick released with no direction held
        // goes the way he last aimed, as a player kicks the way he faces.
        aimBits = bitsNow();
        const aim = keys & aimMask();
        if (aim) lastAim = aim;
        else if (keys & bit("KeyPass")) keys |= latestAim();
        tapped = 0;
        const vector = stickVector || padVector;
        const analog = vector ? options.worldAim(vector[0], vector[1]) : [0, 0];
        return { keys, kickPower, aim: analog, sprint: sprintHolders.size > 0, press: pressHolders.size > 0 };
      },
      // The aim as it stands, for the mark on the team-mate a pass would go to: {keys, aim}.
      aimNow() {
        let keys = stickAim | padAim;
        for (const held of heldKeys.values()) keys |= held;
        const vector = stickVector || padVector;
        aimBits = bitsNow();
        return { keys: (keys & aimMask()) || latestAim(), aim: vector ? options.worldAim(vector[0], vector[1]) : [0, 0] };
      },
      // The power of the charge under way, or null.
      charge: () => (chargeFrom === null ? null : options.kickPower((options.matchMs() - chargeFrom) / 1000)),
      // Drops a charge (the other team took the ball) and, with keys, everything held (the page
      // lost the focus, which sends no key-up; a new match).
      cancel(keys) {
        chargeFrom = null;
        kickHolders.clear();
        kickDue = null;
        if (keys) {
          heldKeys.clear();
          sprintHolders.clear();
          pressHolders.clear();
          tapped = 0;
          lastAim = null;
        }
      },
      padId: () => padId,
    };
  }

  return { create };
})();
