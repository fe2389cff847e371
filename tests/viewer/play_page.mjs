// What the tests of play.html share: the record's names as the page's module hands them out, a
// match started from the page's panel, and waiting for frames.
import assert from "node:assert/strict";

export const playPage = process.env.PITCHCRAFT_PLAY_PAGE;
assert.ok(playPage, "PITCHCRAFT_PLAY_PAGE must be set");
export const fastest = 1e6;  // the hook's speed: as many frames as an animation frame has time for

// The record's states, roles and key bits, each an object from its name ("StateHasBall",
// "RoleGoalKeeper", "KeyPass") to its value, from the module embedded in the loaded page by the
// page's own PitchcraftEngine.names, so that no test spells out a value. Read once per page and
// kept there as window.recordNames for the tests' code that runs in the page.
export const recordNames = (page) => page.evaluate(async () => {
  if (!window.recordNames) {
    const text = document.getElementById("module").textContent.trim();
    const bytes = Uint8Array.from(atob(text), (ch) => ch.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    window.recordNames = await PitchcraftEngine.names(await WebAssembly.compile(await new Response(stream).arrayBuffer()));
  }
  return window.recordNames;
});
// The bits of the four aim keys.
export const aimBits = ({ keys }) => keys.KeyAimPlusY | keys.KeyAimMinusY | keys.KeyAimPlusX | keys.KeyAimMinusX;

export async function openPlay(browser) {
  const { page, problems } = await browser.newPage();
  await page.goto("file://" + playPage);
  await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
  return { page, problems, names: await recordNames(page) };
}

// A match started from the panel, by a click on Start or (enter) the Enter key; `before(page)`
// runs just before, so that a hook set there sees the match's first frame.
export async function startMatch(browser, { players = 5, controlMode = 1, endMode = 2, pitch = "52.5,34", seed = 12345, practice = false, enter = false, before = null } = {}) {
  const { page, problems, names } = await openPlay(browser);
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
  return { page, problems, names };
}

export const hook = (page, expression, argument) => page.evaluate(expression, argument);
export const afterFrames = async (page, count) => {
  const from = await hook(page, () => window.pitchcraft.framesPlayed);
  await page.waitForFunction((n) => window.pitchcraft.framesPlayed >= n, from + count);
};
// Waits until the last frame satisfies `predicate` (a function of the frame and the record's
// names, run in the page).
export const untilFrame = async (page, predicate, timeout = 30000) => {
  await recordNames(page);  // a reload has left them behind
  return page.waitForFunction((source) => window.pitchcraft.frame && eval(source)(window.pitchcraft.frame, window.recordNames), String(predicate), { timeout });
};
