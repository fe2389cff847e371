// play.html's two players and practice drills, in a real browser by real key events sent before
// given frames (the page's beforeFrame hook), so that each run plays the same match: with "Two
// players" the arrows steer the blue person's player and W A S D a red one, whose F passes
// while he has the ball, and the report names both; each drill (shoot, pass, press) starts with
// its goal shown, and the keys that do what it asks end it done.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html).
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser } from "./browser.mjs";
import { aimBits, hook, startMatch } from "./play_page.mjs";

let browser;
test.before(async () => { browser = await openBrowser(); });
test.after(async () => { await browser.close(); });

// Keys as events; the screen's arrows (and W A S D) for a world direction: +X up, +Y right.
const helpers = `
  const send = (type, code) => document.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
  const makeHold = () => {
    const held = new Set();
    return (keys) => {
      for (const k of [...held]) if (!keys.includes(k)) { send("keyup", k); held.delete(k); }
      for (const k of keys) if (!held.has(k)) { send("keydown", k); held.add(k); }
    };
  };
  const toward = (dx, dy, [up, down, left, right]) => {
    const d = Math.hypot(dx, dy), edge = 0.3827 * d, keys = [];
    if (dx > edge) keys.push(up);
    if (dx < -edge) keys.push(down);
    if (dy > edge) keys.push(right);
    if (dy < -edge) keys.push(left);
    return keys;
  };
  const arrows = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"], wasd = ["KeyW", "KeyS", "KeyA", "KeyD"];
  ({ send, makeHold, toward, arrows, wasd });
`;

const waitFor = (page, expression, timeout = 60000) => page.waitForFunction(expression, null, { timeout });

test("two players: the arrows and W A S D steer a player each, the second's F passes, the report names both", async () => {
  const { page, problems } = await startMatch(browser, {
    players: 5, controlMode: 3, endMode: 1, seed: 321,
    before: async (p) => {
      await p.setChecked("#twoPlayers", true);
      await hook(p, (source) => {
        const { send, makeHold, toward, arrows, wasd } = eval(source);
        const one = makeHold(), two = makeHold();
        const t = (window.two = { step: "apart", from: null });
        window.pitchcraft.beforeFrame = (n) => {
          const f = window.pitchcraft.frame;
          const second = window.pitchcraft.secondPlayer;
          if (!f || f.s !== window.recordNames.states.StateHasBall || second < 0 || f.c === undefined) return;
          const me = f.p[0].slice(6 * f.c, 6 * f.c + 2), him = f.p[1].slice(6 * second, 6 * second + 2);
          if (t.step === "apart") {
            // Each for 30 frames his own way: player 1 up the screen (+X), player 2 down it (-X).
            if (t.from === null) Object.assign(t, { from: n, me0: me, him0: him, who: [f.c, second] });
            one(["ArrowUp"]);
            two(["KeyS"]);
            if (n - t.from >= 30) {
              const meNow = f.p[0].slice(6 * t.who[0], 6 * t.who[0] + 2), himNow = f.p[1].slice(6 * t.who[1], 6 * t.who[1] + 2);
              Object.assign(t, { moved: [meNow[0] - t.me0[0], himNow[0] - t.him0[0]], step: "chase" });
              one([]);
            }
          } else if (t.step === "chase") {
            // Player 2 runs at the ball until his player has it, then passes.
            if (f.w && f.w[0] === 1 && f.w[1] === second) {
              two([]);
              send("keydown", "KeyF");
              send("keyup", "KeyF");
              Object.assign(t, { step: "passed", passer: second, at: n });
            } else two(toward(f.b[0] - him[0], f.b[1] - him[1], wasd));
          } else if (t.step === "passed" && n > t.at + 1) {
            t.after = f.w ? [...f.w] : null;
            t.kicked = !(f.w && f.w[0] === 1 && f.w[1] === t.passer);
            t.step = "done";
            window.pitchcraft.beforeFrame = null;
            send("keydown", "KeyP");  // paused, so that the match is still there to end
            send("keyup", "KeyP");
          }
        };
      }, helpers);
    },
  });
  await hook(page, () => window.pitchcraft.setSpeed(1e6));
  await waitFor(page, () => window.two.step === "done", 90000);
  const t = await hook(page, () => window.two);
  assert.ok(t.moved[0] > 3, `player 1's player ran ${t.moved[0]} m up the screen`);
  assert.ok(t.moved[1] < -3, `player 2's player ran ${t.moved[1]} m down it`);
  assert.ok(t.kicked, `after player 2's F the ball left his player (${JSON.stringify(t.after)})`);
  await page.click("#stop");
  await waitFor(page, () => window.pitchcraft.phase === "ended");
  const report = await hook(page, () => window.pitchcraft.report);
  assert.match(report, /Player 1 .* Player 2/);
  assert.match(await page.textContent("#figures"), /Player 1.*Player 2/s);
  assert.deepEqual(problems, { errors: [], requests: [] });
});

// Each drill by the keys that do what it asks: the shot, at once from 24 m, a diagonal with a
// half charge at the post away from the goalkeeper; the pass, a tap aimed at the team-mate on the
// left; the press, Press held and the arrows toward the ball, which the other side carries.
const drills = [
  { drill: "shoot", goal: /Shoot past the keeper/, seed: 77 },
  { drill: "pass", goal: /Pass to the free man/, seed: 77 },
  { drill: "press", goal: /Press and win the ball/, seed: 11 },
];
for (const { drill, goal, seed } of drills) {
  test(`the drill "${drill}" starts with its goal shown and ends done by the keys that do it`, async () => {
    const { page, problems } = await startMatch(browser, {
      players: 5, controlMode: 3, seed,
      before: async (p) => {
        await p.selectOption("#drill", drill);
        await hook(p, ([source, drill]) => {
          const { send, makeHold, toward, arrows } = eval(source);
          const hold = makeHold();
          const d = (window.drillRun = { step: "start" });
          window.pitchcraft.beforeFrame = (n) => {
            const f = window.pitchcraft.frame;
            if (!f || f.c === undefined || d.step === "kicked") return;
            const me = f.p[0].slice(6 * f.c, 6 * f.c + 2);
            if (drill === "press") {
              hold(["KeyX", ...toward(f.b[0] - me[0], f.b[1] - me[1], arrows)]);
              return;
            }
            if (drill === "pass") {
              if (d.step === "start") { hold(["ArrowDown"]); send("keydown", "Space"); d.step = "tap"; }
              else if (d.step === "tap") { send("keyup", "Space"); hold([]); d.step = "kicked"; }
              return;
            }
            if (d.step === "start" && me[1] < 52.5 - 24) { hold(["ArrowRight"]); return; }
            if (d.step === "start") { send("keydown", "Space"); d.step = "charge"; d.from = n; return; }
            if (d.step === "charge" && n - d.from >= 15) {
              const keeperX = f.p[1][0];
              hold(["ArrowRight", keeperX > 0 ? "ArrowDown" : "ArrowUp"]);
              send("keyup", "Space");
              d.step = "kicked";
            }
          };
        }, [helpers, drill]);
      },
    });
    const shown = await hook(page, () => window.pitchcraft.drill);
    assert.match(shown.goal, goal);
    assert.match(await page.textContent("#events"), goal);
    await hook(page, () => window.pitchcraft.setSpeed(1e6));
    await waitFor(page, () => window.pitchcraft.phase === "ended");
    assert.equal(await page.textContent("#result"), "Done!");
    assert.equal((await hook(page, () => window.pitchcraft.drill)).result, "done");
    assert.match(await hook(page, () => window.pitchcraft.report), /^Drill, .*: done/);
    assert.deepEqual(problems, { errors: [], requests: [] });
  });
}

test("two players: a second gamepad steers player 2's player, the first pad stays player 1's", async () => {
  const { page, problems, names } = await startMatch(browser, {
    players: 5, controlMode: 1, endMode: 1, seed: 321,
    before: async (p) => {
      await p.setChecked("#twoPlayers", true);
      await hook(p, () => {
        const makePad = (index) => ({ id: `Test pad ${index} (STANDARD GAMEPAD)`, index, connected: true, mapping: "standard",
          timestamp: 0, axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) });
        const pads = [makePad(0), makePad(1)];
        Object.defineProperty(Navigator.prototype, "getGamepads", { configurable: true, value: () => [...pads, null, null] });
        const t = (window.padTwo = { from: null });
        window.pitchcraft.beforeFrame = (n) => {
          const f = window.pitchcraft.frame, second = window.pitchcraft.secondPlayer;
          if (!f || f.s !== window.recordNames.states.StateHasBall || second < 0) return;
          if (t.from === null) Object.assign(t, { from: n, who: second, me: f.p[0].slice(6 * f.c, 6 * f.c + 2), him: f.p[1].slice(6 * second, 6 * second + 2) });
          pads[1].buttons[13] = { pressed: true, touched: true, value: 1 };  // d-pad down: down the screen, world -X
          if (n - t.from >= 30) {
            pads[1].buttons[13] = { pressed: false, touched: false, value: 0 };
            t.moved = f.p[1][6 * t.who] - t.him[0];
            t.keys = window.pitchcraft.keys;
            window.pitchcraft.beforeFrame = null;
          }
        };
      });
    },
  });
  await hook(page, () => window.pitchcraft.setSpeed(1e6));
  await page.waitForFunction(() => window.padTwo.moved !== undefined, null, { timeout: 60000 });
  const t = await hook(page, () => window.padTwo);
  assert.ok(t.moved < -3, `player 2's player ran ${t.moved} m down the screen`);
  assert.equal(t.keys & aimBits(names), 0, "player 1's keys hold no aim: the second pad is not his");
  assert.deepEqual(problems, { errors: [], requests: [] });
});
