// play.html in a real browser (Debian's chromium through playwright-core), opened from disk: it
// loads its engine without any request, the keys steer the person's player in control mode 1,
// KeyPass kicks the ball he holds, a kick charged by holding Space scores from 27 m, the key
// that gives him the ball works only in practice, pause stops the clock, a match at the fastest
// speed ends with the report and its downloads (whose replay.jsonl replay.html plays), and a
// whole match with random keys pressed and released in every frame ends without an error.
// Takes the README's picture of a live match.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html), PITCHCRAFT_VIEWER (the viewer
// without a replay, build/wasm/replay.html), PITCHCRAFT_PLAY_SCREENSHOT (where the picture goes).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { makeScratchFolder } from "../support/scratch.mjs";
import { openBrowser } from "./browser.mjs";
import { afterFrames, fastest, hook, startMatch as start, untilFrame } from "./play_page.mjs";

const viewer = process.env.PITCHCRAFT_VIEWER;
assert.ok(viewer, "PITCHCRAFT_VIEWER must be set");
const scratch = makeScratchFolder("play");
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
const screenshot = process.env.PITCHCRAFT_PLAY_SCREENSHOT || path.join(scratch, "play.png");

let browser;
test.before(async () => { browser = await openBrowser(); });
test.after(async () => { await browser.close(); });
const startMatch = (options) => start(browser, options);

test("in control mode 1, an aim key moves the person's target that way on the screen, and KeyPass kicks the ball he holds", async () => {
  const { page, problems } = await startMatch({ practice: true });
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall && f.c !== undefined);
  const cases = [
    { keys: ["ArrowUp", "KeyW"], screen: [0, -1] },
    { keys: ["ArrowDown", "KeyS"], screen: [0, 1] },
    { keys: ["ArrowLeft", "KeyA"], screen: [-1, 0] },
    { keys: ["ArrowRight", "KeyD"], screen: [1, 0] },
  ];
  for (const { keys, screen } of cases) {
    for (const key of keys) {
      await page.keyboard.press("Backspace");  // KeyReset: the person's player has the ball, play goes on
      await untilFrame(page, (f, { states }) => f.s === states.StateHasBall && f.w && f.w[0] === 0 && f.w[1] === f.c);
      await page.keyboard.down(key);
      await afterFrames(page, 3);
      const [player, target] = await hook(page, () => {
        const f = window.pitchcraft.frame, p = f.p[0].slice(6 * f.c, 6 * f.c + 5);
        return [window.pitchcraft.toScreen(p[0], p[1]), window.pitchcraft.toScreen(p[3], p[4])];
      });
      await page.keyboard.up(key);
      const dx = target[0] - player[0], dy = target[1] - player[1];
      const along = dx * screen[0] + dy * screen[1], across = Math.abs(dx * screen[1] - dy * screen[0]);
      assert.ok(along > 10 && across < along / 4, `${key}: the target is (${dx}, ${dy}) pixels from the player`);
    }
  }

  // Backspace gives him the ball (in practice); a tap of Space with an aim key kicks it.
  await page.keyboard.press("Backspace");
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall && f.w && f.w[0] === 0 && f.w[1] === f.c);
  await page.keyboard.down("ArrowRight");
  await page.keyboard.press("Space");
  await untilFrame(page, (f) => f.k === 1);
  await page.keyboard.up("ArrowRight");
  assert.equal(await hook(page, () => window.pitchcraft.frame.w), null, "the ball is free after the kick");
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("a kick charged by holding Space for 0.7 s from 27 m in front of the goal crosses the goal line, and the report counts the shot and the goal", async () => {
  // Two a side: the person's one team-mate is the goalkeeper, never a receiver, so the kick
  // goes where he aims. He runs to a point 27 m out, 2.5 m off the middle, waits there until
  // the other side's field player is far off, as at a counter-attack, is given the ball, holds
  // Space for 21 frames (0.7 s) and lets it go with the aim key toward the goal. The keys go
  // down and up before given frames, so that the match is the same on every run: pressed by
  // the clock, a loaded machine saw them a few frames late, and the goalkeeper, or the post,
  // was now and then where the ball went.
  const halfLength = 52.5;
  const drive = (page) => hook(page, ([x, y]) => {
    const send = (type, code) => document.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
    const held = new Set();
    const hold = (keys) => {
      for (const k of [...held]) if (!keys.includes(k)) { send("keyup", k); held.delete(k); }
      for (const k of keys) if (!held.has(k)) { send("keydown", k); held.add(k); }
    };
    const shot = (window.shot = { step: "run" });
    const { states } = window.recordNames;
    window.pitchcraft.beforeFrame = (n) => {
      const f = window.pitchcraft.frame;
      if (!f || f.s !== states.StateHasBall || f.c === undefined) return;
      if (shot.step === "run") {
        const [px, py] = f.p[0].slice(6 * f.c, 6 * f.c + 2);
        const dx = x - px, dy = y - py, d = Math.hypot(dx, dy), edge = 0.3827 * d, keys = [];
        if (d < 1) {
          hold([]);
          shot.step = "wait";
          return;
        }
        if (dx > edge) keys.push("ArrowUp");  // world +X is up on the screen, +Y right
        if (dx < -edge) keys.push("ArrowDown");
        if (dy > edge) keys.push("ArrowRight");
        if (dy < -edge) keys.push("ArrowLeft");
        hold(keys);
      } else if (shot.step === "wait") {
        const [ox, oy] = f.p[1].slice(6, 8);
        if (Math.hypot(ox - x, oy - y) <= 25) return;
        send("keydown", "Backspace");
        send("keyup", "Backspace");
        shot.step = "given";
      } else if (shot.step === "given") {
        if (!(f.w && f.w[0] === 0 && f.w[1] === f.c)) return;
        shot.ball = f.b.slice(0, 2);
        shot.from = n;
        shot.pressed = performance.now();
        send("keydown", "Space");
        shot.step = "charge";
      } else if (shot.step === "charge") {
        if (n - shot.from === 16) shot.charge = window.pitchcraft.charge;
        if (n - shot.from < 21) return;
        send("keydown", "ArrowRight");  // on the diagonal: at the post, past the goalkeeper
        send("keydown", "ArrowUp");
        send("keyup", "Space");
        shot.held = performance.now() - shot.pressed;
        shot.released = window.pitchcraft.charge;
        shot.step = "kicked";
      } else {
        send("keyup", "ArrowRight");
        send("keyup", "ArrowUp");
        window.pitchcraft.beforeFrame = null;
      }
    };
  }, [2.5, halfLength - 27]);
  const { page, problems } = await startMatch({ players: 2, controlMode: 1, seed: 1, practice: true, before: drive });
  assert.equal((await hook(page, () => window.pitchcraft.header)).pitch.halfLength, halfLength);
  await page.waitForFunction(() => window.shot.step === "kicked", null, { timeout: 60000 });
  const shot = await hook(page, () => window.shot);
  assert.ok(halfLength - shot.ball[1] > 24 && halfLength - shot.ball[1] < 30, `the ball lay ${halfLength - shot.ball[1]} m from the goal line`);
  assert.ok(shot.charge > 0.2 && shot.charge < 1, `the charge bar after 16 frames: ${shot.charge}`);
  assert.equal(shot.released, null, `the release kicked (Space held ${shot.held} ms)`);
  await untilFrame(page, (f, { states }) => f.g[0] === 1 || (f.w && f.w[0] === 1) || f.s !== states.StateHasBall, 6000);
  const frame = await hook(page, () => window.pitchcraft.frame);
  assert.deepEqual(frame.g, [1, 0], `held ${shot.held} ms, the ball went to (${frame.b}) instead`);
  const { announcements, sounds } = await hook(page, () => ({ announcements: [...window.pitchcraft.announcements], sounds: [...window.pitchcraft.sounds] }));
  assert.ok(announcements.includes("Goal! You score: 1\u20130"), String(announcements));
  for (const sound of ["kick", "whistle", "crowd"]) assert.ok(sounds.includes(sound), `${sound} in ${sounds}`);

  await page.click("#stop");
  await page.waitForFunction(() => window.pitchcraft.phase === "ended");
  const report = JSON.parse(await hook(page, () => window.pitchcraft.file("report.json")));
  assert.equal(report.goals.length, 1);
  assert.equal(report.goals[0].team, 0);
  assert.equal(report.goals[0].byPerson, true);
  assert.equal(report.person.shots, 1, "the report counts his kick as a shot");
  assert.equal(await page.textContent("#result"), "You won 1\u20130");
  assert.match(await page.textContent("#endNotes"), /Your own kicks: 1 shot \(1 on target, 1 goal\).*A practice match: the ball was given to your player 1 time\./);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("the key that gives the person's player the ball does nothing unless practice is on", async () => {
  const { page, problems, names } = await startMatch({ controlMode: 3 });
  assert.equal(await hook(page, () => window.pitchcraft.practice), false);
  await untilFrame(page, (f, { states }) => f.s === states.StateHasBall);
  await page.evaluate(() => {
    window.keysSeen = 0;
    window.pitchcraft.beforeFrame = () => { window.keysSeen |= window.pitchcraft.keys; };
  });
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press("Backspace");
    await afterFrames(page, 3);
  }
  assert.equal((await hook(page, () => window.keysSeen)) & names.keys.KeyReset, 0, "no frame carried the key (KeyReset)");
  await page.click("#stop");
  await page.waitForFunction(() => window.pitchcraft.phase === "ended");
  assert.doesNotMatch(await hook(page, () => window.pitchcraft.file("Pitchcraft.log")), /Pressed Reset/);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("pause stops the clock and a tap shorter than a frame still counts", async () => {
  const { page, problems, names } = await startMatch();
  await afterFrames(page, 10);
  await page.keyboard.press("KeyP");
  assert.equal(await hook(page, () => window.pitchcraft.phase), "paused");
  const clock = await page.textContent("#clock");
  const frames = await hook(page, () => window.pitchcraft.framesPlayed);
  await page.waitForTimeout(600);
  assert.equal(await page.textContent("#clock"), clock);
  assert.equal(await hook(page, () => window.pitchcraft.framesPlayed), frames);
  await page.keyboard.press("Escape");
  await afterFrames(page, 35);  // the clock shows whole seconds
  assert.notEqual(await page.textContent("#clock"), clock);

  // A key pressed and released between two host frames counts in the next one, once.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.pitchcraft.beforeFrame = () => window.keysSeen.push(window.pitchcraft.keys);
  });
  await afterFrames(page, 3);
  await page.keyboard.press("F2");  // KeyDump, down and up within a millisecond
  await afterFrames(page, 5);
  const seen = await page.evaluate(() => { window.pitchcraft.beforeFrame = null; return window.keysSeen; });
  assert.equal(seen.filter((k) => k & names.keys.KeyDump).length, 1, `keyFlags of the frames: ${seen}`);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("a match at the fastest speed ends with the report, and its downloads are the match's files", async () => {
  const { page, problems } = await startMatch({ players: 11, controlMode: 2, endMode: 2 });
  await hook(page, (s) => window.pitchcraft.setSpeed(s), fastest);
  await page.waitForFunction(() => window.pitchcraft.phase === "ended", null, { timeout: 60000 });
  assert.ok(await page.isVisible("#fullReport"));
  await page.click("#fullReport summary");
  assert.ok(await page.isVisible("#technicalReport"));
  assert.match(await page.textContent("#report"), /^11 a side, over 3 minutes, easy, match 12345\n  You +\d+ : \d+ +Computer +\(full time at 03:00\.\d\)/);
  const report = await page.textContent("#technicalReport");
  assert.match(report, /^Pitchcraft match: 11 a side, ends after 3 minutes, a person at the keyboard \(control mode 2\)/);
  assert.match(report, /\(finished at 03:00\.\d, the end rule: 3 minutes\)/);

  const downloaded = {};
  for (const [link, name] of [["#downloadReplay", "replay.jsonl"], ["#downloadLog", "Pitchcraft.log"], ["#downloadReport", "report.json"]]) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click(link)]);
    assert.equal(download.suggestedFilename(), name);
    const file = path.join(fs.mkdtempSync(path.join(scratch, "download-")), name);
    await download.saveAs(file);
    downloaded[name] = file;
  }
  const result = JSON.parse(fs.readFileSync(downloaded["report.json"], "utf8"));
  const lines = fs.readFileSync(downloaded["replay.jsonl"], "utf8").trim().split("\n");
  assert.equal(JSON.parse(lines[0]).replay, "pitchcraft-sim");
  assert.equal(lines.length - 1, result.result.frames);
  assert.deepEqual(JSON.parse(lines[lines.length - 1]).g, result.result.score);
  assert.equal(await page.textContent("#goals0"), String(result.result.score[0]));
  const [a, b] = result.result.score;
  assert.equal(await page.textContent("#result"), a === b ? `A draw, ${a}\u2013${b}` : a > b ? `You won ${a}\u2013${b}` : `You lost ${a}\u2013${b}`);
  assert.match(await page.textContent("#figures"), new RegExp(`Goals${a}${b}`));
  assert.match(fs.readFileSync(downloaded["Pitchcraft.log"], "latin1"), /DLL_PROCESS_ATTACH[\s\S]*DLL_PROCESS_DETACH/);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();

  // replay.html plays the replay.jsonl that play.html gave.
  const { page: replay, problems: replayProblems } = await browser.newPage();
  await replay.goto("file://" + viewer);
  await replay.setInputFiles("#file", downloaded["replay.jsonl"]);
  await replay.waitForFunction(() => document.body.dataset.state === "ready");
  assert.equal(await replay.evaluate(() => window.pitchcraftReplay.frames), result.result.frames);
  assert.deepEqual(replayProblems, { errors: [], requests: [] });
  await replay.close();
});

test("a whole match with random keys pressed and released in every frame ends without an error, and each restart is announced as the one it is", async () => {
  const { page, problems } = await startMatch({ players: 11, controlMode: 4, endMode: 2, seed: 99, pitch: "25,16" });
  await page.evaluate((speed) => {
    const codes = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "KeyW", "KeyA", "KeyS", "KeyD", "Space", "Backspace", "F2"];
    let state = 2463534242;  // xorshift: the same keys on every run
    const random = () => { state ^= state << 13; state ^= state >>> 17; state ^= state << 5; return (state >>> 0) / 4294967296; };
    // Every ball out of play: how the library restarts it (the module's account of that frame),
    // and the side that then fetches it (the first to hold the ball while it is fetched).
    window.outs = [];
    window.pitchcraft.beforeFrame = () => {
      const f = window.pitchcraft.frame, restart = window.pitchcraft.restart, out = window.outs[window.outs.length - 1];
      const state = f && window.pitchcraft.header.states[f.s];
      if (restart && (restart.kind === "throwIn" || restart.kind === "corner")) window.outs.push({ ...restart, ball: f.b });
      else if (state === "StateOutsideFindBall" && f.w && out && out.fetched === undefined) out.fetched = f.w[0];
      for (const code of codes) {
        const r = random();
        if (r < 0.15) document.dispatchEvent(new KeyboardEvent("keydown", { code, bubbles: true }));
        else if (r < 0.4) document.dispatchEvent(new KeyboardEvent("keyup", { code, bubbles: true }));
      }
    };
    window.pitchcraft.setSpeed(speed);
  }, fastest);
  await page.waitForFunction(() => window.pitchcraft.phase !== "playing", null, { timeout: 90000 });
  assert.equal(await hook(page, () => window.pitchcraft.phase), "ended", await hook(page, () => window.pitchcraft.failure));
  assert.match(await page.textContent("#technicalReport"), /the end rule: 3 minutes/);
  assert.match(await page.textContent("#report"), /full time at 03:00/);
  const { outs, announced } = await hook(page, () => ({
    outs: window.outs,
    announced: window.pitchcraft.announcements.filter((a) => /^(Throw-in|Corner|Goal kick)/.test(a)),
  }));
  // Each announced in the words of the library's account: which restart, and whose.
  const words = { throwIn: "Throw-in", corner: "Corner" };
  assert.deepEqual(announced, outs.map(({ kind, team }) => `${words[kind]} ${team === 0 ? "your ball" : "the computer's ball"}`));
  // The account names the side that then fetches the ball (the match may end before the last
  // ball out is fetched).
  const fetched = outs.filter((o) => o.fetched !== undefined);
  assert.ok(fetched.length >= 3, `${fetched.length} balls out of play and fetched`);
  for (const { team, fetched: by, ball } of fetched) assert.equal(team, by, `the ball out at (${ball})`);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});

test("a live match for the README's picture", async () => {
  const { page, problems } = await startMatch({ players: 11, controlMode: 2, endMode: 0, seed: 2024 });
  // A moment of open play after some events, the person's player on the ball.
  await hook(page, () => window.pitchcraft.setSpeed(8));
  await untilFrame(page, (f, { states }) => f.t > 45000 && f.s === states.StateHasBall && f.w && f.w[0] === 0 && f.w[1] === f.c);
  await hook(page, () => window.pitchcraft.setSpeed(1));
  // Running at the goal and charging a kick: the bar over him fills (once the last announcement
  // has left the pitch).
  await page.waitForFunction(() => document.getElementById("announce").getAnimations().every((a) => a.playState === "finished"));
  await page.keyboard.down("ArrowRight");
  await page.keyboard.down("Space");
  await page.waitForTimeout(450);
  fs.mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot });
  await page.keyboard.up("Space");
  await page.keyboard.up("ArrowRight");
  assert.ok(fs.statSync(screenshot).size > 10000);
  assert.deepEqual(problems, { errors: [], requests: [] });
  await page.close();
});
