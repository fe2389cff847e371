// play.html's controls and words in a real browser (Debian's chromium through playwright-core):
// the keys a person expects (Enter, Escape and P, the help, no scrolling by the game's keys, the
// focus back on the game after a click), a player's words on every panel, no sound before the
// first gesture and mute and the options remembered over a reload, a standard gamepad (stubbed,
// plugged in while the page is open) that steers, gives the practice ball, kicks and pauses, and
// a phone's screen in portrait and landscape where nothing is cut off or overlaps and the
// on-screen stick and kick button play.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html).
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser } from "./browser.mjs";
import { afterFrames, hook, openPlay, untilFrame } from "./play_page.mjs";

let browser;
test.before(async () => { browser = await openBrowser(); });
test.after(async () => { await browser.close(); });

// The person's target relative to him, in screen pixels (x right, y down).
const targetOnScreen = (page) => hook(page, () => {
  const f = window.pitchcraft.frame, c = f.c, p = f.p[0].slice(6 * c, 6 * c + 5);
  const [px, py] = window.pitchcraft.toScreen(p[0], p[1]), [tx, ty] = window.pitchcraft.toScreen(p[3], p[4]);
  return [tx - px, ty - py];
});
const personHasBall = (f, { states }) => f.s === states.StateHasBall && f.w && f.w[0] === 0 && f.w[1] === f.c;

test("Enter starts and confirms, P and Escape pause, H opens the help, the game's keys never scroll and a click gives the focus back", async () => {
  const { page, problems } = await openPlay(browser);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.pitchcraft.phase === "playing");
  await page.evaluate(() => {
    window.defaults = [];  // the keys whose default action (scrolling, a click) went ahead
    window.addEventListener("keydown", (e) => { if (!e.defaultPrevented) window.defaults.push(e.code); });
  });
  for (const key of ["Space", "ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft", "PageDown"]) await page.keyboard.press(key);
  assert.deepEqual(await hook(page, () => window.defaults), ["PageDown"]);

  const cases = [
    { press: "KeyP", phase: "paused" }, { press: "KeyP", phase: "playing" },
    { press: "Escape", phase: "paused" }, { press: "Enter", phase: "playing" },
  ];
  for (const { press, phase } of cases) {
    await page.keyboard.press(press);
    assert.equal(await hook(page, () => window.pitchcraft.phase), phase, press);
  }
  await page.keyboard.press("KeyH");
  assert.ok(await page.isVisible("#help"));
  assert.equal(await hook(page, () => window.pitchcraft.phase), "paused", "the help pauses the match");
  await page.keyboard.press("Escape");
  assert.ok(await page.isHidden("#help"));
  assert.equal(await hook(page, () => window.pitchcraft.phase), "playing");

  // After a click on Pause and on Play on, Space is the game's again, not a click of the button.
  await page.click("#pause");
  await page.click("#pause");
  await page.keyboard.press("Space");
  assert.equal(await hook(page, () => window.pitchcraft.phase), "playing");
  assert.equal(await hook(page, () => document.activeElement === document.body), true);

  // x4 chosen in this match; the header says the match has ended, and the next starts at x1.
  await page.keyboard.press("Digit4");
  assert.equal(await hook(page, () => window.pitchcraft.speed), 4);
  await page.click("#stop");
  await page.waitForFunction(() => window.pitchcraft.phase === "ended");
  assert.equal(await page.textContent("#state"), "Match ended");
  await page.keyboard.press("Enter");
  assert.equal(await hook(page, () => window.pitchcraft.phase), "setup");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.pitchcraft.phase === "playing");
  assert.equal(await hook(page, () => window.pitchcraft.speed), 1, "the speed does not carry over");
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("every panel speaks a player's words: no mode numbers, team numbers or names of the record", async () => {
  const { page, problems } = await openPlay(browser);
  const developerWords = /[Cc]ontrol mode|\b[Tt]eam [01]\b|host frame|keyFlags|\bKey[A-Z][a-z]+|\bState[A-Z_]|\(\d\)/;
  const visibleText = () => hook(page, () => {
    const report = document.getElementById("technicalReport");  // pitchcraft-sim's report, for script writers
    const saved = report.textContent;
    report.textContent = "";
    const text = document.body.innerText;
    report.textContent = saved;
    return text;
  });
  const seen = [];
  const look = async (what) => {
    const text = await visibleText();
    seen.push(what);
    assert.doesNotMatch(text, developerWords, `${what}:\n${text}`);
  };
  for (const mode of ["3", "4", "2", "1", "0"]) {
    await page.selectOption("#controlMode", mode);
    await look(`the start panel with control ${mode}`);
  }
  await page.selectOption("#controlMode", "3");
  await page.selectOption("#endMode", "2");
  await page.click("#start");
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
  await look("a match under way");
  await page.click("#helpButton");
  await look("the help");
  await page.keyboard.press("Escape");
  await hook(page, (s) => window.pitchcraft.setSpeed(s), 1e6);
  await page.waitForFunction(() => window.pitchcraft.phase === "ended", null, { timeout: 120000 });
  await look("the end of the match");
  assert.equal(seen.length, 8);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("no sound before the first gesture; mute and the last options are remembered over a reload", async () => {
  const { page, problems } = await openPlay(browser);
  await page.waitForTimeout(300);
  assert.equal(await hook(page, () => window.pitchcraft.audio()), "none", "no audio before a gesture");
  const chosen = { players: "7", controlMode: "1", endMode: "5", pitchSize: "35,22.5" };
  for (const [id, value] of Object.entries(chosen)) await page.selectOption(`#${id}`, value);
  await page.check("#practice");
  await page.click("#mute");
  assert.equal(await page.textContent("#mute"), "Sound off");
  await page.keyboard.press("Enter");
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
  await afterFrames(page, 10);
  assert.deepEqual(await hook(page, () => [...window.pitchcraft.sounds]), [], "muted: not even the kick-off whistle");

  await page.reload();
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  for (const [id, value] of Object.entries(chosen)) assert.equal(await page.inputValue(`#${id}`), value, id);
  assert.equal(await page.isChecked("#practice"), true);
  assert.equal(await hook(page, () => window.pitchcraft.muted), true);
  assert.equal(await page.textContent("#mute"), "Sound off");
  await page.keyboard.press("KeyM");
  assert.equal(await page.textContent("#mute"), "Sound on");
  await page.keyboard.press("Enter");
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
  await afterFrames(page, 3);
  assert.equal(await hook(page, () => window.pitchcraft.audio()), "running");
  assert.deepEqual(await hook(page, () => [...window.pitchcraft.sounds]), ["whistle"], "the kick-off whistle");
  await page.reload();
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  assert.equal(await hook(page, () => window.pitchcraft.muted), false);
  await page.evaluate(() => localStorage.clear());
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("a standard gamepad plugged in during the match steers with its stick, kicks with its bottom button and pauses with Start", async () => {
  const { page, problems } = await browser.newPage();
  // The Gamepad API as a browser gives it for one standard pad, which the test moves.
  await page.addInitScript(() => {
    const pad = { id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard", timestamp: 0,
                  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.testPad = { plugged: false, pad,
      button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; },
      stick(x, y) { pad.axes = [x, y, 0, 0]; } };
    Object.defineProperty(Navigator.prototype, "getGamepads", { configurable: true, value: () => [window.testPad.plugged ? pad : null, null, null, null] });
  });
  await page.goto("file://" + process.env.PITCHCRAFT_PLAY_PAGE);
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  for (const [id, value] of [["#players", "2"], ["#controlMode", "1"]]) await page.selectOption(id, value);
  await page.check("#practice");
  await page.click("#start");
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
  assert.equal(await hook(page, () => window.pitchcraft.gamepad), null);
  await page.evaluate(() => { window.testPad.plugged = true; });
  await page.waitForFunction(() => window.pitchcraft.gamepad === "Test pad (STANDARD GAMEPAD)");

  const tap = async (button) => {
    await page.evaluate((b) => window.testPad.button(b, true), button);
    await page.waitForTimeout(100);
    await page.evaluate((b) => window.testPad.button(b, false), button);
    await page.waitForTimeout(100);
  };
  await tap(8);  // Back: the practice ball
  await untilFrame(page, personHasBall);
  const cases = [{ stick: [1, 0], screen: [1, 0] }, { stick: [0, -1], screen: [0, -1] }, { stick: [0.7, 0.7], screen: [1, 1] }];
  for (const { stick, screen } of cases) {
    await page.evaluate(([x, y]) => window.testPad.stick(x, y), stick);
    await afterFrames(page, 3);
    const [dx, dy] = await targetOnScreen(page);
    // The player keeps moving for a frame or two the way the last case sent him, so an axis the
    // stick leaves alone may be off by a little: by up to a quarter of the axis it moves.
    const small = Math.max(Math.abs(dx), Math.abs(dy)) / 4;
    const along = (d, want) => (want === 0 ? Math.abs(d) < small : Math.sign(d) === want && Math.abs(d) >= small);
    assert.ok(along(dx, screen[0]) && along(dy, screen[1]), `stick ${stick}: target (${dx}, ${dy})`);
  }
  await page.evaluate(() => window.testPad.stick(0, 0));
  await tap(8);
  await untilFrame(page, personHasBall);

  // The bottom button held charges the kick, and its release kicks that way.
  await page.evaluate(() => { window.testPad.stick(1, 0); window.testPad.button(0, true); });
  await page.waitForTimeout(500);
  assert.ok(await hook(page, () => window.pitchcraft.charge) > 0.2);
  const from = await hook(page, () => window.pitchcraft.frame.b[1]);
  await page.evaluate(() => window.testPad.button(0, false));
  await untilFrame(page, (f) => f.k === 1);
  await afterFrames(page, 10);
  assert.ok(await hook(page, () => window.pitchcraft.frame.b[1]) > from + 5, "the ball went right, toward +Y");

  await tap(9);  // Start
  assert.equal(await hook(page, () => window.pitchcraft.phase), "paused");
  await page.evaluate(() => window.testPad.button(9, true));
  await page.waitForFunction(() => window.pitchcraft.phase === "playing");
  await page.click("#helpButton");
  assert.match(await page.textContent("#padStatus"), /Test pad/);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

// Everything shown lies inside the window, the pitch overlaps neither the scoreboard nor the
// touch controls, and the page is no wider than the screen.
async function layoutProblems(page) {
  return hook(page, () => {
    const problems = [];
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
    const name = (e) => `${e.tagName.toLowerCase()}${e.id ? "#" + e.id : ""}`;
    for (const e of document.querySelectorAll("body *")) {
      if (!shown(e) || e.closest("script")) continue;
      const r = e.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push(`${name(e)} is cut off`);
    }
    if (document.documentElement.scrollWidth > innerWidth) problems.push("the page is wider than the screen");
    const pitch = document.getElementById("pitch").getBoundingClientRect();
    for (const id of ["score", "clock", "stick", "kickButton", "switchButton", "stop"]) {
      const e = document.getElementById(id);
      if (!shown(e)) { problems.push(`${id} is not shown`); continue; }
      const r = e.getBoundingClientRect();
      if (r.left < pitch.right && r.right > pitch.left && r.top < pitch.bottom && r.bottom > pitch.top) problems.push(`${id} overlaps the pitch`);
    }
    return problems;
  });
}

for (const viewport of [{ width: 360, height: 740 }, { width: 740, height: 360 }]) {
  test(`on a ${viewport.width} x ${viewport.height} touch screen nothing is cut off or overlaps, and the on-screen stick and kick button play`, async () => {
    const phone = await openBrowser({ viewport, hasTouch: true, isMobile: true });
    try {
      const { page, problems } = await phone.newPage();
      await page.goto("file://" + process.env.PITCHCRAFT_PLAY_PAGE);
      await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
          assert.deepEqual((await layoutProblems(page)).filter((p) => !/overlaps the pitch/.test(p)), [], "the start panel");
      await page.selectOption("#controlMode", "1");
      await page.check("#practice");
      await page.tap("#start");
      await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
      assert.deepEqual(await layoutProblems(page), [], "the match");

      const touch = await page.context().newCDPSession(page);
      const at = async (type, id, dx = 0) => {
        const box = await page.locator(`#${id}`).boundingBox();
        const points = type === "touchEnd" ? [] : [{ x: box.x + box.width / 2 + dx * box.width / 2, y: box.y + box.height / 2, id: 1 }];
        await touch.send("Input.dispatchTouchEvent", { type, touchPoints: points });
      };
      await at("touchStart", "stick");
      await at("touchMove", "stick", 0.9);
      await afterFrames(page, 3);
      const [dx, dy] = await targetOnScreen(page);
      assert.ok(dx > 5 && Math.abs(dy) < dx / 4, `the stick pushed right: target (${dx}, ${dy})`);
      await at("touchEnd", "stick");

      await page.keyboard.press("Backspace");  // the practice ball
      await untilFrame(page, personHasBall);
      await at("touchStart", "kickButton");
      await page.waitForTimeout(400);
      assert.ok(await hook(page, () => window.pitchcraft.charge) > 0.1, "holding Kick charges");
      await at("touchEnd", "kickButton");
      await untilFrame(page, (f) => f.k === 1);
      assert.deepEqual(problems, { errors: [], requests: [] });
    } finally {
      await phone.close();
    }
  });
}
