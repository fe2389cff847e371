// What the tests of play.html share: a match started from the page's panel, waiting for frames,
// and running the person's player somewhere by real key presses.
import assert from "node:assert/strict";

export const playPage = process.env.PITCHCRAFT_PLAY_PAGE;
assert.ok(playPage, "PITCHCRAFT_PLAY_PAGE must be set");
export const StateHasBall = 3;
export const fastest = 1e6;  // the hook's speed: as many frames as an animation frame has time for

export async function openPlay(browser) {
  const { page, problems } = await browser.newPage();
  await page.goto("file://" + playPage);
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  return { page, problems };
}

// A match started from the panel, by a click on Start or (enter) the Enter key.
export async function startMatch(browser, { players = 5, controlMode = 1, endMode = 2, pitch = "52.5,34", seed = 12345, practice = false, enter = false } = {}) {
  const { page, problems } = await openPlay(browser);
  await page.selectOption("#players", String(players));
  await page.selectOption("#pitchSize", pitch);
  await page.selectOption("#controlMode", String(controlMode));
  await page.selectOption("#endMode", String(endMode));
  await page.setChecked("#practice", practice);
  await page.fill("#seed", String(seed));
  if (enter) await page.keyboard.press("Enter");
  else await page.click("#start");
  await page.waitForFunction(() => window.pitchcraft.phase === "playing");
  return { page, problems };
}

export const hook = (page, expression, argument) => page.evaluate(expression, argument);
export const afterFrames = async (page, count) => {
  const from = await hook(page, () => window.pitchcraft.framesPlayed);
  await page.waitForFunction((n) => window.pitchcraft.framesPlayed >= n, from + count);
};
// Waits until the last frame satisfies `predicate` (a function of the frame).
export const untilFrame = (page, predicate, timeout = 30000) =>
  page.waitForFunction((source) => window.pitchcraft.frame && eval(source)(window.pitchcraft.frame), String(predicate), { timeout });
// The person's player in a frame: [x, y, heading, targetX, targetY].
export const person = (f) => f.p[0].slice(6 * f.c, 6 * f.c + 5);

// Runs the person's player to the world point (x, y) by holding the arrow keys, as a person
// steers, and stops him there.
export async function runTo(page, [x, y], timeoutMs = 20000) {
  const held = new Set();
  const hold = async (keys) => {
    for (const k of [...held]) if (!keys.includes(k)) { await page.keyboard.up(k); held.delete(k); }
    for (const k of keys) if (!held.has(k)) { await page.keyboard.down(k); held.add(k); }
  };
  const until = Date.now() + timeoutMs;
  for (;;) {
    const [px, py] = person(await hook(page, () => window.pitchcraft.frame));
    const dx = x - px, dy = y - py, d = Math.hypot(dx, dy);
    if (d < 1) break;
    assert.ok(Date.now() < until, `the player did not reach (${x}, ${y}); he is at (${px}, ${py})`);
    const edge = 0.3827 * d, keys = [];  // world +X is up on the screen, +Y right
    if (dx > edge) keys.push("ArrowUp");
    if (dx < -edge) keys.push("ArrowDown");
    if (dy > edge) keys.push("ArrowRight");
    if (dy < -edge) keys.push("ArrowLeft");
    await hold(keys);
    await page.waitForTimeout(30);
  }
  await hold([]);
}
