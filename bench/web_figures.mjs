// The two figures of the WebAssembly build (docs/performance.md), measured, never asserted:
//   1. the update step of the module in node against the native library's in pitchcraft-sim
//      (wasm_step.mjs);
//   2. play.html in chromium: the page's work per animation frame in which it played host frames
//      (the engine, the host and the drawing together) during 11-a-side matches at x1 and x4.
// Environment: PITCHCRAFT_MODULE, PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY (release builds) and
// PITCHCRAFT_PLAY_PAGE.
import { openBrowser } from "../tests/viewer/browser.mjs";
import { compareSteps } from "./wasm_step.mjs";

const { PITCHCRAFT_MODULE: modulePath, PITCHCRAFT_SIM: sim, PITCHCRAFT_LIBRARY: library, PITCHCRAFT_PLAY_PAGE: playPage } = process.env;
if (!modulePath || !sim || !library || !playPage) throw new Error("PITCHCRAFT_MODULE, PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY and PITCHCRAFT_PLAY_PAGE must be set");

console.log("==> the update step, us per step: seeded eight-minute matches, 11 a side, computer against computer");
await compareSteps({ modulePath, sim, library });

console.log("==> play.html in chromium: work per animation frame that played host frames, ms (11 a side)");
const browser = await openBrowser();
try {
  for (const speed of [1, 4]) {
    const { page } = await browser.newPage();
    await page.goto("file://" + playPage);
    await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
    await page.selectOption("#players", "11");
    await page.selectOption("#controlMode", "2");
    await page.selectOption("#endMode", "0");
    await page.fill("#seed", "7");
    await page.click("#start");
    await page.evaluate((s) => window.pitchcraft.setSpeed(s), speed);
    await page.waitForTimeout(20000);
    const t = await page.evaluate(() => window.pitchcraft.timing());
    const frames = await page.evaluate(() => window.pitchcraft.framesPlayed);
    console.log(`x${speed}: ${t.frames} animation frames, ${frames} host frames: mean ${t.meanMs.toFixed(2)}, median ${t.medianMs.toFixed(2)}, ` +
                `99 % under ${t.p99Ms.toFixed(2)}, max ${t.maxMs.toFixed(2)}`);
    await page.close();
  }
} finally {
  await browser.close();
}
