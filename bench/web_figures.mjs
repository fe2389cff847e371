// The two figures of the WebAssembly build (docs/performance.md), measured, never asserted:
//   1. the update step of the module in node against the native library's in pitchcraft-sim:
//      the same seeded eight-minute matches, 11 a side, each step timed by its host around the
//      pitchcraftUpdate call (node's WASI clock costs about 40 ns more per reading than Linux's);
//   2. play.html in chromium: the page's work per animation frame in which it played host frames
//      (the engine, the host and the drawing together) during 11-a-side matches at x1 and x4.
// Environment: PITCHCRAFT_MODULE, PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY (release builds) and
// PITCHCRAFT_PLAY_PAGE.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { WASI } from "node:wasi";
import { openBrowser } from "../tests/viewer/browser.mjs";

const { PITCHCRAFT_MODULE: modulePath, PITCHCRAFT_SIM: sim, PITCHCRAFT_LIBRARY: library, PITCHCRAFT_PLAY_PAGE: playPage } = process.env;
if (!modulePath || !sim || !library || !playPage) throw new Error("PITCHCRAFT_MODULE, PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY and PITCHCRAFT_PLAY_PAGE must be set");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "pitchcraft-web-bench-"));
const seeds = [1, 2, 3, 4, 5];

function timing(dir) {
  const t = JSON.parse(fs.readFileSync(path.join(dir, "report.json"), "utf8")).timing;
  return { median: t.medianMicroseconds, mean: t.meanMicroseconds, p99: t.p99Microseconds };
}

async function wasmMatch(module, seed) {
  const dir = fs.mkdtempSync(path.join(scratch, "wasm-"));
  const wasi = new WASI({ version: "preview1", preopens: { ".": dir }, returnOnExit: true });
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  wasi.initialize(instance);
  const x = instance.exports;
  if (x.webStart(11, 0, 0, seed, 52.5, 34, 0) !== 0) throw new Error("the module did not start the match");
  while (x.webFrame(0) === 1);
  x.webFinish();
  return timing(dir);
}

function nativeMatch(seed) {
  const dir = path.join(scratch, `native-${seed}`);
  execFileSync(sim, ["play", "--library", library, "--seed", String(seed), "--no-replay", "--quiet", "--out", dir]);
  return timing(dir);
}

const fmt = (v) => v.toFixed(1).padStart(6);
console.log("==> the update step, us per step: seeded eight-minute matches, 11 a side, computer against computer");
console.log("seed   native median  mean    p99 | wasm median  mean    p99 | median ratio");
const module = await WebAssembly.compile(fs.readFileSync(modulePath));
const ratios = [];
for (const seed of seeds) {
  const n = nativeMatch(seed), w = await wasmMatch(module, seed);
  ratios.push(w.median / n.median);
  console.log(`${String(seed).padStart(4)}   ${fmt(n.median)} ${fmt(n.mean)} ${fmt(n.p99)} | ${fmt(w.median)} ${fmt(w.mean)} ${fmt(w.p99)} | ${(w.median / n.median).toFixed(2)}`);
}
console.log(`median of the ratios: ${ratios.sort((a, b) => a - b)[ratios.length >> 1].toFixed(2)}`);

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
  fs.rmSync(scratch, { recursive: true, force: true });
}
