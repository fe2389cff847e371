// play.html rewards skill, in a real browser by real key events sent before given frames (the
// page's beforeFrame hook), so that each match is the same on every run: a charged shot placed
// in a corner from 15 m beats the goalkeeper and one struck at his body is saved, the charge
// at x4 gives the same kick as at x1, a tap aimed at a free team-mate reaches him, the press
// wins the ball back from a carrier within a few seconds, and on phones (360 x 740, 412 x 915) every
// control is 44 px or more while reduced motion stills the announcements.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html).
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser } from "./browser.mjs";
import { hook, openPlay, startMatch as start, untilFrame } from "./play_page.mjs";

let browser;
test.before(async () => { browser = await openBrowser(); });
test.after(async () => { await browser.close(); });

// In the page: keys sent as events, the aim keys that point from one world point to another
// (world +X is up on the screen, +Y right), and the record's states and key bits by name.
const helpers = `
  const send = (type, code) => document.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
  const held = new Set();
  const hold = (keys) => {
    for (const k of [...held]) if (!keys.includes(k)) { send("keyup", k); held.delete(k); }
    for (const k of keys) if (!held.has(k)) { send("keydown", k); held.add(k); }
  };
  const toward = (dx, dy) => {
    const d = Math.hypot(dx, dy), edge = 0.3827 * d, keys = [];
    if (dx > edge) keys.push("ArrowUp");
    if (dx < -edge) keys.push("ArrowDown");
    if (dy > edge) keys.push("ArrowRight");
    if (dy < -edge) keys.push("ArrowLeft");
    return keys;
  };
  const mine = (f) => f.p[0].slice(6 * f.c, 6 * f.c + 2);
  const { states, keys: bit } = window.recordNames;
  ({ send, hold, toward, mine, states, bit });
`;

// A shot from `distance` m straight in front of the goal: the person runs there, waits until
// the other side's field player is far off, is given the ball (practice), charges for
// `chargeFrames` and releases with `aim` held. Resolves to what became of it.
async function shoot({ aim, distance = 15, chargeFrames = 15, speed = 1 }) {
  const halfLength = 52.5;
  const drive = (page) => hook(page, ([source, x, y, aimKeys, frames, speed]) => {
    const { send, hold, toward, mine, states } = eval(source);
    const shot = (window.shot = { step: "run" });
    window.pitchcraft.setSpeed(speed);
    window.pitchcraft.beforeFrame = (n) => {
      const f = window.pitchcraft.frame;
      if (!f || f.c === undefined) return;
      if (shot.step === "run" && f.s === states.StateHasBall) {
        const [px, py] = mine(f);
        if (Math.hypot(x - px, y - py) < 1) { hold([]); shot.step = "wait"; } else hold(toward(x - px, y - py));
      } else if (shot.step === "wait") {
        const [ox, oy] = f.p[1].slice(6, 8);
        if (Math.hypot(ox - x, oy - y) <= 20) return;
        send("keydown", "Backspace");
        send("keyup", "Backspace");
        shot.step = "given";
      } else if (shot.step === "given") {
        if (!(f.w && f.w[0] === 0 && f.w[1] === f.c)) return;
        shot.from = n;
        send("keydown", "Space");
        shot.step = "charge";
      } else if (shot.step === "charge") {
        if (n - shot.from < frames) return;
        hold(aimKeys);
        send("keyup", "Space");
        shot.step = "kicked";
        shot.at = n;
      } else if (shot.step === "kicked") {
        if (shot.kind === undefined && n > shot.at) {
          shot.kind = window.pitchcraft.lastKick;
          shot.flight = [];
        }
        if (shot.flight) shot.flight.push(f.b);
        if (shot.flight && shot.flight.length >= 8) { hold([]); window.pitchcraft.beforeFrame = null; shot.step = "done"; }
      }
    };
  }, [helpers, 0, halfLength - distance, aim, chargeFrames, speed]);
  const { page, problems } = await start(browser, { players: 2, controlMode: 1, seed: 3, practice: true, before: drive });
  await page.waitForFunction(() => window.shot.step === "done", null, { timeout: 60000 });
  await untilFrame(page, (f, { states }) => f.g[0] === 1 || (f.w && f.w[0] === 1) || f.s !== states.StateHasBall, 10000);
  const frame = await hook(page, () => window.pitchcraft.frame);
  const shot = await hook(page, () => window.shot);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
  return { goal: frame.g[0] === 1, caught: Boolean(frame.w && frame.w[0] === 1 && frame.w[1] === 0), frame, shot };
}

test("a charged shot placed in a corner from 15 m beats the goalkeeper, one struck at him is saved", async () => {
  const cases = [
    { what: "the far post, on the diagonal up and right", aim: ["ArrowUp", "ArrowRight"], goal: true },
    { what: "the other post, down and right", aim: ["ArrowDown", "ArrowRight"], goal: true },
    { what: "straight at the goal's middle, where he stands", aim: ["ArrowRight"], goal: false },
  ];
  for (const c of cases) {
    const { goal, caught, frame, shot } = await shoot({ aim: c.aim });
    assert.equal(shot.kind, "shot", `${c.what}: the host made a shot of it`);
    assert.equal(goal, c.goal, `${c.what}: the ball went to (${frame.b}), state ${frame.s}`);
    if (!c.goal) assert.ok(caught, `${c.what}: the goalkeeper holds it`);
  }
});

test("the charge at x4 gives the same kick as at x1", async () => {
  const one = await shoot({ aim: ["ArrowUp", "ArrowRight"], speed: 1 });
  const four = await shoot({ aim: ["ArrowUp", "ArrowRight"], speed: 4 });
  assert.deepEqual(four.shot.flight, one.shot.flight, "the ball's flight after the release");
  assert.equal(four.goal, one.goal);
});

test("a tap aimed at a free team-mate reaches him", async () => {
  const drive = (page) => hook(page, (source) => {
    const { send, hold, toward, mine, states, bit } = eval(source);
    const pass = (window.pass = { step: "wait" });
    window.pitchcraft.beforeFrame = (n) => {
      const f = window.pitchcraft.frame;
      if (!f || f.s !== states.StateHasBall || f.c === undefined) return;
      if (pass.step === "wait") {
        if (n < 60) return;
        send("keydown", "Backspace");
        send("keyup", "Backspace");
        pass.step = "given";
      } else if (pass.step === "given") {
        if (!(f.w && f.w[0] === 0 && f.w[1] === f.c)) return;
        // The aim keys toward the team-mate that lies nearest one of the eight directions.
        const [px, py] = mine(f);
        let best = null;
        for (let i = 1; i < f.p[0].length / 6; ++i) {
          if (i === f.c) continue;
          const [x, y] = f.p[0].slice(6 * i, 6 * i + 2), dx = x - px, dy = y - py, d = Math.hypot(dx, dy);
          if (d < 6 || d > 30) continue;
          const angle = Math.atan2(dy, dx), off = Math.abs(angle - Math.round(angle / (Math.PI / 4)) * (Math.PI / 4));
          if (!best || off < best.off) best = { i, off, keys: toward(dx, dy) };
        }
        if (!best) return;
        hold(best.keys);
        pass.aimed = best.i;
        pass.step = "aim";
        pass.at = n;
      } else if (pass.step === "aim") {
        if (n - pass.at < 2) return;
        pass.marked = window.pitchcraft.receiver;
        if (pass.marked > 0) {
          // How far off the aim the marked team-mate stands, in degrees.
          const [px, py] = mine(f), [x, y] = f.p[0].slice(6 * pass.marked, 6 * pass.marked + 2);
          const keys = window.pitchcraft.keys, ax = (keys & bit.KeyAimPlusX ? 1 : 0) - (keys & bit.KeyAimMinusX ? 1 : 0),
                ay = (keys & bit.KeyAimPlusY ? 1 : 0) - (keys & bit.KeyAimMinusY ? 1 : 0);
          pass.off = (Math.acos(((x - px) * ax + (y - py) * ay) / (Math.hypot(x - px, y - py) * Math.hypot(ax, ay))) * 180) / Math.PI;
        }
        send("keydown", "Space");
        send("keyup", "Space");
        pass.step = "kicked";
      } else if (pass.step === "kicked") {
        pass.kind = window.pitchcraft.lastKick;
        hold([]);
        pass.step = "rolling";
        pass.at = n;
      } else if (pass.step === "rolling") {
        if (f.w && f.w[1] !== undefined && !(f.w[0] === 0 && f.w[1] === f.c && n - pass.at < 10)) {
          pass.taken = f.w;
          pass.step = "done";
        } else if (n - pass.at > 150) pass.step = "done";
      }
    };
  }, helpers);
  const { page, problems } = await start(browser, { players: 5, controlMode: 1, seed: 21, practice: true, before: drive });
  await page.waitForFunction(() => window.pass.step === "done", null, { timeout: 60000 });
  const pass = await hook(page, () => window.pass);
  // The one aimed at, or a free one nearer the aim if he is marked.
  assert.ok(pass.marked > 0 && pass.off <= 40, `aimed at ${pass.aimed}: ${pass.marked} is marked, ${pass.off} degrees off the aim`);
  assert.equal(pass.kind, "pass");
  assert.deepEqual(pass.taken, [0, pass.marked], "the marked team-mate takes the ball");
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("the press wins the ball back from the computer's carrier within a few seconds", async () => {
  const drive = (page) => hook(page, (source) => {
    const { send, hold, toward, mine, states } = eval(source);
    const press = (window.press = { step: "wait" });
    window.pitchcraft.beforeFrame = (n) => {
      const f = window.pitchcraft.frame;
      if (!f || f.s !== states.StateHasBall) return;
      if (press.step === "wait") {
        if (!(f.w && f.w[0] === 1 && f.w[1] > 0)) return;
        hold(["KeyX", "ShiftLeft"]);
        press.step = "pressing";
        press.from = n;
      } else if (press.step === "pressing") {
        if (f.w && f.w[0] === 0) { press.won = n - press.from; press.step = "done"; hold([]); }
        else if (n - press.from > 150) { press.step = "done"; hold([]); }
      }
    };
  }, helpers);
  const { page, problems } = await start(browser, { players: 5, controlMode: 1, seed: 8, before: drive });
  await page.waitForFunction(() => window.press.step === "done", null, { timeout: 90000 });
  const press = await hook(page, () => window.press);
  assert.ok(press.won !== undefined && press.won <= 150, `won back after ${press.won} frames`);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

for (const viewport of [{ width: 360, height: 740 }, { width: 412, height: 915 }]) {
test(`on a ${viewport.width} x ${viewport.height} phone every control is 44 px or more, the players' numbers 12 px, and nothing is cut off; reduced motion stills the announcements`, async () => {
  const phone = await openBrowser({ viewport, hasTouch: true, isMobile: true, reducedMotion: "reduce" });
  try {
    const { page, problems } = await openPlay(phone);
    const small = () => hook(page, () => {
      const found = [];
      for (const e of document.querySelectorAll("button, select, input, a, summary, #stick")) {
        if (e.getClientRects().length === 0) continue;
        const r = (e.type === "checkbox" ? e.closest("label") : e).getBoundingClientRect();
        if (r.height < 44 || r.width < 44) found.push(`${e.id || e.textContent.trim()} ${Math.round(r.width)}x${Math.round(r.height)}`);
        if (r.left < -0.5 || r.right > innerWidth + 0.5) found.push(`${e.id || e.textContent.trim()} is cut off`);
      }
      for (const e of document.querySelectorAll("body *")) {
        if (e.getClientRects().length === 0 || !e.textContent.trim() || e.closest("script")) continue;
        if (parseFloat(getComputedStyle(e).fontSize) < 12) found.push(`${e.tagName} ${e.id} has ${getComputedStyle(e).fontSize} text`);
      }
      return found;
    });
    assert.deepEqual(await small(), [], "the start panel");
    await page.click("#start");
    await page.waitForFunction(() => window.pitchcraft.phase === "playing");
    assert.deepEqual(await small(), [], "a match under way");
    const number = await hook(page, () => window.pitchcraft.numberFont);
    assert.ok(number >= 12, `the players' numbers are ${number} CSS px high`);
    const where = await hook(page, () => { const s = document.querySelector(".stage"); return [s.clientWidth, s.clientHeight]; });
    assert.equal(await hook(page, () => window.pitchcraft.vertical), true, `the pitch lies up the screen (stage ${where})`);
    const pitch = await page.locator("#pitch").boundingBox();
    assert.ok(pitch.height > 380, `the pitch is ${pitch.width} x ${pitch.height} px`);
    await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("announce")).animationName), "none");
    assert.ok(await page.evaluate(() => window.pitchcraft.announcements.includes("Kick-off")));
    await page.click("#helpButton");
    assert.deepEqual(await small(), [], "the help");
    const table = await page.locator("#help table").boundingBox();
    assert.ok(table.x >= 0 && table.x + table.width <= viewport.width, `the help table spans ${table.x} to ${table.x + table.width}`);
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await phone.close();
  }
});
}
