// play.html on a phone's screen (360 x 740, touch) with the CPU slowed through the browser's
// developer protocol (4x and 6x): animation frames drawn per second and host frames played per
// second (30 is the match's own pace) over 10 s of an 11-a-side match. Measured, never asserted.
//
//   PITCHCRAFT_PLAY_PAGE=build/wasm/play.html node bench/play_phone_fps.mjs
import { openBrowser } from "../tests/viewer/browser.mjs";

const playPage = process.env.PITCHCRAFT_PLAY_PAGE;
if (!playPage) throw new Error("PITCHCRAFT_PLAY_PAGE must be set");
const browser = await openBrowser({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
try {
  for (const rate of [1, 4, 6]) {
    const { page } = await browser.newPage();
    await page.goto("file://" + playPage);
    await page.waitForFunction(() => window.pitchcraft && window.pitchcraft.phase === "setup");
    await page.selectOption("#players", "11");
    await page.selectOption("#controlMode", "3");
    await page.selectOption("#endMode", "0");
    await page.fill("#seed", "7");
    await page.click("#start");
    await page.waitForFunction(() => window.pitchcraft.phase === "playing");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await page.waitForTimeout(1000);
    const figures = await page.evaluate(() => new Promise((done) => {
      let frames = 0;
      const t0 = performance.now(), f0 = window.pitchcraft.framesPlayed;
      const count = (now) => {
        ++frames;
        if (now - t0 < 10000) requestAnimationFrame(count);
        else done({ fps: (frames * 1000) / (now - t0), hostFps: ((window.pitchcraft.framesPlayed - f0) * 1000) / (now - t0), work: window.pitchcraft.timing() });
      };
      requestAnimationFrame(count);
    }));
    console.log(`CPU x${rate}: ${figures.fps.toFixed(1)} frames drawn per second, ${figures.hostFps.toFixed(1)} host frames per second, work per frame median ${figures.work.medianMs.toFixed(2)} ms, 99% ${figures.work.p99Ms.toFixed(2)} ms`);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    await page.close();
  }
} finally {
  await browser.close();
}
