// What the tests of play.html share: a match started from the page's panel, and waiting for
// frames.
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

// A match started from the panel, by a click on Start or (enter) the Enter key; `before(page)`
// runs just before, so that a hook set there sees the match's first frame.
export async function startMatch(browser, { players = 5, controlMode = 1, endMode = 2, pitch = "52.5,34", seed = 12345, practice = false, enter = false, before = null } = {}) {
  const { page, problems } = await openPlay(browser);
  await page.selectOption("#players", String(players));
  await page.selectOption("#pitchSize", pitch);
  await page.selectOption("#controlMode", String(controlMode));
  await page.selectOption("#endMode", String(endMode));
  await page.setChecked("#practice", practice);
  await page.fill("#seed", String(seed));
  if (before) await before(page);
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
