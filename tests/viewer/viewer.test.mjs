// The replay viewer in a real browser: Debian's chromium, driven by playwright-core. An eight-
// minute match is played with pitchcraft-sim and its replay.html opened: the page is small
// enough to mail, rebuilds every frame of replay.jsonl, shows the final score, plays, and gives
// the screenshot. A damaged page, and files of other kinds opened in the viewer without a
// replay, get a clear message; a replay cut short is shown up to where it ends, with a note of
// where and why; a long load shows its progress.
//
// Environment: PITCHCRAFT_SIM (the program), PITCHCRAFT_LIBRARY (the library), PITCHCRAFT_STUB
// (the stand-in library, used while the library does not play whole matches yet),
// PITCHCRAFT_VIEWER (the viewer without a replay, build/wasm/replay.html) and
// PITCHCRAFT_SCREENSHOT (where the picture goes).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { makeScratchFolder } from "../support/scratch.mjs";
import { openBrowser } from "./browser.mjs";

const sim = process.env.PITCHCRAFT_SIM;
const library = process.env.PITCHCRAFT_LIBRARY;
const stub = process.env.PITCHCRAFT_STUB;
const viewer = process.env.PITCHCRAFT_VIEWER;
assert.ok(sim && library && stub && viewer, "PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY, PITCHCRAFT_STUB and PITCHCRAFT_VIEWER must be set");
const dir = makeScratchFolder("viewer");
const screenshot = process.env.PITCHCRAFT_SCREENSHOT || path.join(dir, "viewer.png");
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

// Plays a seeded eight-minute match; returns its run folder.
function playMatch() {
  const args = ["play", "--players", "11", "--end-mode", "0", "--seed", "11", "--quiet"];
  const real = spawnSync(sim, [...args, "--library", library, "--out", path.join(dir, "real")], { encoding: "utf8" });
  if (real.status === 0) return path.join(dir, "real");
  assert.match(real.stderr, /does not export/, real.stderr);
  console.log(`# the library does not play whole matches yet (${real.stderr.trim()}); using the stand-in's replay`);
  execFileSync(sim, [...args, "--library", stub, "--out", path.join(dir, "stub")]);
  return path.join(dir, "stub");
}
const run = playMatch();
const replayLines = fs.readFileSync(path.join(run, "replay.jsonl"), "utf8").trim().split("\n");
const report = JSON.parse(fs.readFileSync(path.join(run, "report.json"), "utf8"));

const loaded = (page) => page.waitForFunction(() => document.body.dataset.state !== "loading");

test("the viewer plays the replay, rebuilds every frame, shows the final score and takes a screenshot", async () => {
  const page_size = fs.statSync(path.join(run, "replay.html")).size;
  assert.ok(page_size <= 2 * 1024 * 1024, `the page of an eight-minute match is ${page_size} bytes, over 2 MB`);
  assert.deepEqual(JSON.parse(replayLines[replayLines.length - 1]).g, report.result.score);

  const browser = await openBrowser();
  try {
    const { page, problems } = await browser.newPage();
    await page.goto("file://" + path.join(run, "replay.html"));
    await loaded(page);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "ready");
    assert.equal(await page.textContent("#clock"), "00:00.0");

    // The frames unpacked from the page's columns are the lines of replay.jsonl.
    const frames = JSON.parse(await page.evaluate(() =>
      JSON.stringify(Array.from({ length: window.pitchcraftReplay.frames }, (_, i) => window.pitchcraftReplay.frame(i)))));
    assert.equal(frames.length, replayLines.length - 1);
    const first = frames.findIndex((f, i) => JSON.stringify(f) !== JSON.stringify(JSON.parse(replayLines[i + 1])));
    assert.equal(first, -1, `frame ${first} differs from its line`);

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
    assert.notEqual(await page.textContent("#clock"), "00:00.0");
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
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});

// The page of the match with other data in the place of its replay.
function pageWithData(name, data) {
  const html = fs.readFileSync(path.join(run, "replay.html"), "utf8");
  const file = path.join(dir, name);
  fs.writeFileSync(file, html.replace(/(<script id="replay-data" type="application\/octet-stream">)[^<]*/, (m, tag) => tag + data));
  return file;
}

test("a damaged page or a file of another kind gets a clear message, not a blank pitch", async () => {
  const embedded = /<script id="replay-data" type="application\/octet-stream">([^<]*)/.exec(fs.readFileSync(path.join(run, "replay.html"), "utf8"))[1];
  const middle = embedded.length >> 1;
  const gzipBase64 = (text) => zlib.gzipSync(text).toString("base64");
  const file = (name, content) => { const f = path.join(dir, name); fs.writeFileSync(f, content); return f; };
  const jsonl = replayLines.join("\n") + "\n";
  const header = JSON.parse(replayLines[0]);
  const pages = [
    [pageWithData("flipped.html", embedded.slice(0, middle) + (embedded[middle] === "A" ? "B" : "A") + embedded.slice(middle + 1)), /damaged: it does not unpack/],
    [pageWithData("not-base64.html", "%%%"), /damaged: it is not base64/],
    [pageWithData("other-kind.html", gzipBase64('{"format":"something else","version":1}')), /of a kind this viewer does not know/],
  ];
  const files = [
    [file("replay.jsonl", jsonl), null],
    [file("replay.jsonl.gz", zlib.gzipSync(jsonl)), null],
    [file("damaged-line.jsonl", [...replayLines.slice(0, 50), "{\"f\":49,\"t\"", ...replayLines.slice(51)].join("\n")), /damaged: line 51 is not JSON/],
    [file("cut-header.jsonl", replayLines[0].slice(0, 100)), /not a Pitchcraft replay: its first line is not JSON/],
    [path.join(run, "report.json"), /not a Pitchcraft replay/],
    [file("version2.jsonl", [JSON.stringify({ ...header, version: 2 }), ...replayLines.slice(1)].join("\n")), /format version 2; this viewer plays version 1/],
    [file("short-team.jsonl", [replayLines[0], replayLines[1], replayLines[2].replace('"p":[[', '"p":[[1,')].join("\n")), /frame 2 is not a frame of 11 players a side/],
    [file("damaged.gz", zlib.gzipSync(jsonl).subarray(0, 10)), /gzip file is damaged/],
  ];

  const browser = await openBrowser();
  try {
    for (const [pageFile, message] of pages) {
      const { page, problems } = await browser.newPage();
      await page.goto("file://" + pageFile);
      await loaded(page);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "error", pageFile);
      assert.match(await page.textContent("#messagetext"), message);
      assert.ok(await page.isVisible("#message"));
      assert.deepEqual(problems, { errors: [], requests: [] });
      await page.close();
    }

    // The viewer without a replay says so, and plays the files a person opens.
    const { page, problems } = await browser.newPage();
    await page.goto("file://" + viewer);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "empty");
    assert.match(await page.textContent("#messagetext"), /No replay in this page/);
    for (const [replayFile, message] of files) {
      await page.evaluate(() => { document.body.dataset.state = "loading"; });
      await page.setInputFiles("#file", replayFile);
      await loaded(page);
      const state = await page.evaluate(() => document.body.dataset.state);
      if (message === null) {
        assert.equal(state, "ready", replayFile);
        assert.equal(await page.evaluate(() => window.pitchcraftReplay.frames), replayLines.length - 1);
      } else {
        assert.equal(state, "error", replayFile);
        assert.match(await page.textContent("#messagetext"), message);
      }
    }
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});

test("a replay cut short is shown up to where it ends, with a note of where and why; a long load shows progress", async () => {
  const file = (name, content) => { const f = path.join(dir, name); fs.writeFileSync(f, content); return f; };
  const jsonl = replayLines.join("\n") + "\n";
  const cut = jsonl.indexOf("\n", jsonl.length >> 1) + 40;  // inside line `whole + 1`
  const whole = jsonl.slice(0, cut).split("\n").length - 1;
  const gzip = zlib.gzipSync(jsonl);
  const cases = [
    // [file, frames shown (null: some), the note]
    [file("full.jsonl", jsonl), replayLines.length - 1, /^$/],
    [file("cut.jsonl", jsonl.slice(0, cut)), whole - 1,
      new RegExp(`^The file ends in the middle of line ${whole + 1}: it was cut short .*It is shown up to \\d\\d:\\d\\d\\.\\d, frame ${whole - 1}\\.$`)],
    [file("stopped.jsonl", replayLines.slice(0, 301).join("\n") + "\n"), 300, /^The match does not end here: it was stopped early.*frame 300\.$/],
    [file("cut.jsonl.gz", gzip.subarray(0, gzip.length >> 1)), null, /^The gzip file breaks off in line \d+: it is cut short, or damaged from there\./],
  ];
  const browser = await openBrowser();
  try {
    const { page, problems } = await browser.newPage();
    await page.goto("file://" + viewer);
    for (const [replayFile, frames, note] of cases) {
      await page.setInputFiles("#file", replayFile);
      await loaded(page);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "ready", replayFile);
      const shown = await page.evaluate(() => window.pitchcraftReplay.frames);
      if (frames === null) assert.ok(shown > 0 && shown < replayLines.length - 1, `${shown} frames of ${replayFile}`);
      else assert.equal(shown, frames, replayFile);
      assert.match(await page.evaluate(() => window.pitchcraftReplay.note), note);
      // The last frame shown is the file's last whole line, and the timeline ends there.
      const last = await page.evaluate((i) => window.pitchcraftReplay.frame(i), shown - 1);
      assert.deepEqual(last, JSON.parse(replayLines[shown]));
      await page.keyboard.press("End");
      assert.equal(await page.textContent("#frameinfo"), `frame ${shown}/${shown}`);
      assert.equal(await page.isVisible("#note"), note.source !== "^$");
      assert.equal(await page.$$eval(".marker.cut", (m) => m.length), note.source === "^$" ? 0 : 1);
    }

    // A load that takes more than a moment (here the whole match on a slowed processor) shows
    // how far it has got.
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => {
        const bar = document.getElementById("progress");
        if (!bar.hidden) window.progressSeen.push([bar.value, document.getElementById("messagetext").textContent]);
      }).observe(document.getElementById("message"), { subtree: true, attributes: true, characterData: true, childList: true });
    });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 6 });
    await page.setInputFiles("#file", path.join(dir, "full.jsonl"));
    await loaded(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const seen = await page.evaluate(() => window.progressSeen);
    assert.ok(seen.some(([value, text]) => value > 0 && value < 1 && /^Reading full\.jsonl: \d+\.\d of \d+\.\d MB$/.test(text)),
      JSON.stringify(seen));
    assert.equal(await page.isVisible("#progress"), false, "gone once the replay is shown");
    assert.equal(await page.evaluate(() => window.pitchcraftReplay.frames), replayLines.length - 1);
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});
