// The replay viewer in a real browser: Debian's chromium, driven by playwright-core. A short
// match is played with pitchcraft-sim, its replay.html opened; the test seeks to the end and
// reads the final score, plays and sees the clock advance, and saves a screenshot.
//
// Environment: PITCHCRAFT_SIM (the program), PITCHCRAFT_LIBRARY (the library), PITCHCRAFT_STUB
// (the stand-in library, used while the library does not play whole matches yet) and
// PITCHCRAFT_SCREENSHOT (where the picture goes).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const sim = process.env.PITCHCRAFT_SIM;
const library = process.env.PITCHCRAFT_LIBRARY;
const stub = process.env.PITCHCRAFT_STUB;
const screenshot = process.env.PITCHCRAFT_SCREENSHOT || path.join(os.tmpdir(), "pitchcraft-viewer.png");

function chromiumPath() {
  const found = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
  assert.ok(found, "chromium is not on PATH");
  return found;
}

// Plays a short seeded match into `dir`; returns the run folder.
function playMatch(dir) {
  const args = ["play", "--players", "11", "--end-mode", "5", "--seed", "11", "--max-minutes", "4", "--quiet"];
  const real = spawnSync(sim, [...args, "--library", library, "--out", path.join(dir, "real")], { encoding: "utf8" });
  if (real.status === 0) return path.join(dir, "real");
  assert.match(real.stderr, /does not export/, real.stderr);
  console.log(`# the library does not play whole matches yet (${real.stderr.trim()}); using the stand-in's replay`);
  execFileSync(sim, [...args, "--library", stub, "--out", path.join(dir, "stub")]);
  return path.join(dir, "stub");
}

function lastFrame(replayFile) {
  const lines = fs.readFileSync(replayFile, "utf8").trim().split("\n");
  return JSON.parse(lines[lines.length - 1]);
}

test("the viewer plays the replay, shows the final score and takes a screenshot", async () => {
  assert.ok(sim && library && stub, "PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY and PITCHCRAFT_STUB must be set");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pitchcraft-viewer-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pitchcraft-chromium-"));
  const run = playMatch(dir);
  const report = JSON.parse(fs.readFileSync(path.join(run, "report.json"), "utf8"));
  const end = lastFrame(path.join(run, "replay.jsonl"));
  assert.deepEqual(end.g, report.result.score);

  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: flags, viewport: { width: 1280, height: 900 },
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto("file://" + path.join(run, "replay.html"));
    await page.waitForSelector("#clock");
    assert.equal(await page.textContent("#clock"), "00:00.0");

    // The end: the final score and state.
    await page.keyboard.press("End");
    assert.equal(await page.textContent("#goals0"), String(report.result.score[0]));
    assert.equal(await page.textContent("#goals1"), String(report.result.score[1]));
    assert.equal(await page.textContent("#state"), report.result.finalState);
    const markers = await page.$$eval(".marker.goal", (m) => m.length);
    assert.equal(markers, report.goals.length, "one marker per goal on the timeline");

    // Playing from the start advances the clock.
    await page.keyboard.press("Home");
    await page.click("#play");
    await page.waitForTimeout(1500);
    await page.click("#play");
    const clock = await page.textContent("#clock");
    assert.notEqual(clock, "00:00.0");
    assert.ok(Number(await page.inputValue("#timeline")) > 0);

    // A moment of play for the picture, with the targets shown: just before the first goal, or
    // the middle of a match without one.
    await page.keyboard.press("Home");
    if (report.goals.length > 0) {
      await page.keyboard.press("g");
      for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowLeft");
    } else {
      await page.$eval("#timeline", (t) => { t.value = String(Math.floor(Number(t.max) / 2)); t.dispatchEvent(new Event("input")); });
    }
    await page.keyboard.press("t");
    fs.mkdirSync(path.dirname(screenshot), { recursive: true });
    await page.screenshot({ path: screenshot });
    assert.ok(fs.statSync(screenshot).size > 10000);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
