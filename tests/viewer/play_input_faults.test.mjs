// play.html's input where it is easy to get wrong: the kick held on two controls at once, a kick
// with no direction held, a charge that the computer's tackle or a lost focus must end, the charge
// of control mode 1 without the ball, and the kick's sound as loud as its power. Real key events
// and a stubbed standard gamepad, sent at given frames through the page's beforeFrame hook, so
// that a loaded machine sees the same match.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html).
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser } from "./browser.mjs";
import { aimBits, hook, playPage, recordNames } from "./play_page.mjs";

let browser, names;  // names: the record's, as the pages played hand them out
test.before(async () => { browser = await openBrowser(); });
test.after(async () => { await browser.close(); });

// A practice match (two a side) on a page whose gamepad the test holds and whose sounds' gains
// it sees; the ball given to the person, then `script` run: [frame after he has it, action],
// the actions ["down"|"up", code], ["pad", button, down], ["stick", x, y], ["blur"]; a frame
// "taken+N" is N frames after the computer's side first has the ball, and so can be `frames`. Resolves to
// the log of the frames from then: {n, keys, charge, w, k, peaks} (peaks: the gains a sound
// rose to in that frame).
async function play({ controlMode = 1, script, frames, speed = 1 }) {
  const { page, problems } = await browser.newPage();
  await page.addInitScript(() => {
    const pad = { id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard", timestamp: 0,
                  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.testPad = { pad,
      button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; },
      stick(x, y) { pad.axes = [x, y, 0, 0]; } };
    Object.defineProperty(Navigator.prototype, "getGamepads", { configurable: true, value: () => [pad, null, null, null] });
    window.peaks = [];
    const ramp = AudioParam.prototype.exponentialRampToValueAtTime;
    AudioParam.prototype.exponentialRampToValueAtTime = function (value, at) {
      if (value > 0.001 && value <= 1) window.peaks.push(value);  // a gain's, not a frequency's
      return ramp.call(this, value, at);
    };
  });
  await page.goto("file://" + playPage);
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  names = await recordNames(page);
  for (const [id, value] of [["#players", "2"], ["#controlMode", String(controlMode)], ["#endMode", "2"]]) await page.selectOption(id, value);
  await page.fill("#seed", "4242");
  await page.check("#practice");
  await hook(page, ([script, frames, speed]) => {
    const send = (type, code) => document.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
    const run = (window.run = { step: "wait", log: [], done: false });
    const { states } = window.recordNames;
    window.pitchcraft.beforeFrame = (n) => {
      const f = window.pitchcraft.frame;
      if (!f || f.c === undefined) return;
      if (run.step === "wait") {
        if (f.s !== states.StateHasBall) return;
        window.pitchcraft.setSpeed(speed);
        send("keydown", "Backspace");  // the practice ball
        send("keyup", "Backspace");
        run.step = "given";
      } else if (run.step === "given") {
        if (f.w && f.w[0] === 0 && f.w[1] === f.c) { run.from = n; run.step = "script"; }
      }
      if (run.step !== "script") return;
      const t = n - run.from;
      if (run.taken === undefined && f.w && f.w[0] === 1) run.taken = t;
      const due = (at) => (typeof at === "number" ? at : run.taken === undefined ? NaN : run.taken + Number(at.slice(6)));
      const peaks = window.peaks.splice(0);
      if (t > 0) run.log.push({ n: t - 1, keys: window.pitchcraft.keys, charge: window.pitchcraft.charge, w: f.w || null, k: f.k, peaks });
      for (const [at, what, ...args] of script) {
        if (due(at) !== t) continue;
        if (what === "down" || what === "up") send(what === "down" ? "keydown" : "keyup", args[0]);
        else if (what === "pad") window.testPad.button(args[0], args[1]);
        else if (what === "stick") window.testPad.stick(args[0], args[1]);
        else if (what === "blur") window.dispatchEvent(new Event("blur"));
      }
      if (t >= due(frames)) { run.done = true; window.pitchcraft.beforeFrame = null; }
    };
  }, [script, frames, speed]);
  await page.click("#start");
  await page.waitForFunction(() => window.run.done, null, { timeout: 60000 });
  const log = await hook(page, () => window.run.log);
  log.taken = await hook(page, () => window.run.taken);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
  return log;
}

const kicksIn = (log, from, to) => log.filter((e) => e.n >= from && e.n < to && e.keys & names.keys.KeyPass).map((e) => e.n);

test("the kick held on the keyboard and on the pad kicks only when the last of them lets go", async () => {
  const release = { key: ["up", "Space"], pad: ["pad", 0, false] };
  const cases = [{ first: "key", last: "pad" }, { first: "pad", last: "key" }];
  for (const { first, last } of cases) {
    const log = await play({
      script: [[2, "down", "Space"], [2, "pad", 0, true], [20, ...release[first]], [40, ...release[last]]],
      frames: 60,
    });
    assert.deepEqual(kicksIn(log, 0, 40), [], `${first} let go first: no kick while the ${last} holds it`);
    assert.ok(log.filter((e) => e.n >= 21 && e.n < 40).every((e) => e.charge > 0), `${first} let go first: the charge goes on`);
    assert.equal(kicksIn(log, 40, 60).length, 1, `${first} then ${last}: one kick at the last release`);
  }
});

test("a kick with no direction held goes the way he last aimed, by the keys, the d-pad or the stick", async () => {
  const cases = [
    { aim: [[2, "down", "ArrowLeft"], [8, "up", "ArrowLeft"]] },
    { aim: [[2, "pad", 14, true], [8, "pad", 14, false]] },  // the d-pad's left
    { aim: [[2, "stick", -1, 0], [8, "stick", 0, 0]] },
  ];
  for (const { aim } of cases) {
    const log = await play({ script: [...aim, [14, "down", "Space"], [17, "up", "Space"]], frames: 30 });
    const aimMask = aimBits(names);
    const aimed = log.find((e) => e.n > 3 && e.n < 8).keys & aimMask;
    assert.notEqual(aimed, 0, JSON.stringify(aim));
    const kick = log.find((e) => e.n >= 17 && e.keys & names.keys.KeyPass);
    assert.ok(kick, `${JSON.stringify(aim)}: a kick`);
    assert.equal(kick.keys & aimMask, aimed, `${JSON.stringify(aim)}: the kick goes the last aimed way`);
  }
});

test("a window that loses the focus lets go of the aim keys and the kick that it will never see released", async () => {
  const cases = [["ArrowLeft"], ["ArrowUp", "ArrowRight"], ["KeyA", "Space"]];
  for (const held of cases) {
    const log = await play({ script: [...held.map((code) => [2, "down", code]), [10, "blur"]], frames: 30 });
    assert.notEqual(log.find((e) => e.n === 6).keys & aimBits(names), 0, `${held}: held`);
    const after = log.filter((e) => e.n > 11);
    assert.deepEqual(after.filter((e) => e.keys & (aimBits(names) | names.keys.KeyPass)).map((e) => e.n), [], `${held}: nothing held or kicked after the blur`);
    assert.ok(after.every((e) => e.charge === null), `${held}: no charge after the blur`);
  }
});

// The help promises the kick's charge on Space wherever the person cannot switch: in control
// mode 1 the kick held while the ball is loose charges; where he can switch it switches instead.
test("without the ball the kick charges in control mode 1 and switches where the person may switch", async () => {
  const cases = [{ controlMode: 1, charges: true }, { controlMode: 3, charges: false }];
  for (const { controlMode, charges } of cases) {
    const log = await play({
      controlMode,
      script: [[2, "down", "ArrowUp"], [3, "down", "Space"], [4, "up", "Space"], [5, "up", "ArrowUp"], [12, "down", "Space"], [30, "up", "Space"]],
      frames: 32,
    });
    const loose = log.filter((e) => e.n > 14 && e.n < 30 && !(e.w && e.w[0] === 0));
    assert.ok(loose.length > 5, `mode ${controlMode}: the ball loose a while: ${JSON.stringify(log.map((e) => e.w))}`);
    assert.ok(loose.every((e) => (e.charge !== null) === charges), `mode ${controlMode}: ${JSON.stringify(loose.map((e) => e.charge))}`);
  }
});

test("the kick's sound is as loud as its power: a charged kick louder than a tap", async () => {
  const loudness = [];
  for (const hold of [1, 25]) {
    const log = await play({ script: [[2, "down", "ArrowUp"], [3, "down", "Space"], [3 + hold, "up", "Space"], [3 + hold, "up", "ArrowUp"]], frames: hold + 20 });
    const kick = log.find((e) => e.k === 1 && e.n >= 3);
    assert.ok(kick && kick.peaks.length > 0, `held ${hold} frames: a kick with its sound: ${JSON.stringify(log.map((e) => [e.k, e.peaks]))}`);
    loudness.push(Math.max(...kick.peaks));
  }
  assert.ok(loudness[1] > loudness[0] * 1.1, `the tap's peak ${loudness[0]}, the charged kick's ${loudness[1]}`);
});

test("a charge held while the computer's side takes the ball ends there: its release kicks nothing", async () => {
  // The ball given with the other side's player close by, who comes for it while the kick charges.
  const log = await play({ script: [[2, "down", "Space"], ["taken+10", "up", "Space"]], frames: "taken+30", speed: 2 });
  const { taken } = log;
  assert.ok(taken > 2, "the computer took the ball");
  assert.ok(log.some((e) => e.n < taken && e.charge > 0), "the kick charged while he had it");
  const after = log.filter((e) => e.n > taken);
  assert.ok(after.every((e) => e.charge === null), JSON.stringify(after.map((e) => e.charge)));
  assert.deepEqual(kicksIn(log, taken, taken + 30), [], "no kick at the release");
});
