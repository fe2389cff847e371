// The WebAssembly module that play.html drives, in node: a seeded match of the module plays
// exactly as pitchcraft-sim plays it with the native library (the same replay lines, the same
// log, the same report figures), in node's WASI and through the page's own WASI of wasi.js and
// engine.js; the page's keys reach the record and its kick power the ball; the worker's exports answer as a failed thread
// creation does; bad options are refused.
//
// Environment: PITCHCRAFT_MODULE (pitchcraft.wasm), PITCHCRAFT_SIM and PITCHCRAFT_LIBRARY (the
// native pitchcraft-sim and libpitchcraft.so).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { WASI } from "node:wasi";
import { makeScratchFolder } from "../support/scratch.mjs";

const require = createRequire(import.meta.url);
const PitchcraftEngine = require("../../web/engine.js");
const { PITCHCRAFT_MODULE: modulePath, PITCHCRAFT_SIM: sim, PITCHCRAFT_LIBRARY: library } = process.env;
assert.ok(modulePath && sim && library, "PITCHCRAFT_MODULE, PITCHCRAFT_SIM and PITCHCRAFT_LIBRARY must be set");
const compiled = WebAssembly.compile(fs.readFileSync(modulePath));
const scratch = makeScratchFolder("module");
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

const KeyAimPlusY = 0x02, KeyAimMinusY = 0x04, KeyAimPlusX = 0x08, KeyPass = 0x20, KeyReset = 0x80;
const matches = [
  { name: "computer only", players: 11, controlMode: 0, endMode: 2, seed: 31 },
  { name: "with the scripted person", players: 7, controlMode: 3, endMode: 2, seed: 32 },
];
const pitch = { halfLength: 52.5, halfWidth: 34 };

// The module in node's WASI, its current directory `dir`: the C ABI as engine.js calls it.
async function nodeInstance(dir) {
  const wasi = new WASI({ version: "preview1", preopens: { ".": dir }, returnOnExit: true });
  const instance = await WebAssembly.instantiate(await compiled, wasi.getImportObject());
  wasi.initialize(instance);
  const x = instance.exports;
  const text = (ptr) => {
    const bytes = new Uint8Array(x.memory.buffer, ptr);
    return Buffer.from(bytes.subarray(0, bytes.indexOf(0))).toString();
  };
  return { x, text };
}

async function playInNode(m, dir) {
  const { x, text } = await nodeInstance(dir);
  assert.equal(x.webStart(m.players, m.controlMode, m.endMode, m.seed, pitch.halfLength, pitch.halfWidth, 0), 0);
  while (x.webFrame(0) === 1);
  assert.notEqual(x.webFinish(), 0, text(x.webError()));
}

const read = (dir, name) => fs.readFileSync(path.join(dir, name));
const frameLines = (replay) => replay.toString().trimEnd().split("\n").slice(1);
// The report without what differs between two runs or two hosts of the same match.
function figures(reportBytes) {
  const r = JSON.parse(Buffer.from(reportBytes).toString());
  delete r.timing;
  delete r.files;
  delete r.options;
  return r;
}

for (const m of matches) {
  test(`a seeded match ${m.name} plays as pitchcraft-sim plays it with the native library`, async () => {
    const native = path.join(scratch, `sim-${m.seed}`), wasm = path.join(scratch, `node-${m.seed}`);
    execFileSync(sim, ["play", "--library", library, "--players", String(m.players), "--control-mode",
      String(m.controlMode), "--end-mode", String(m.endMode), "--seed", String(m.seed), "--out", native, "--quiet"]);
    fs.mkdirSync(wasm);
    await playInNode(m, wasm);

    const simFrames = frameLines(read(native, "replay.jsonl"));
    const wasmFrames = frameLines(read(wasm, "replay.jsonl"));
    assert.equal(wasmFrames.length, simFrames.length, "as many frames");
    const first = wasmFrames.findIndex((line, i) => line !== simFrames[i]);
    assert.equal(first, -1, `frame ${first} differs:\n${wasmFrames[first]}\n${simFrames[first]}`);
    assert.ok(read(wasm, "Pitchcraft.log").equals(read(native, "Pitchcraft.log")), "the same log, byte for byte");
    const report = figures(read(wasm, "report.json"));
    assert.deepEqual(report, figures(read(native, "report.json")));
    assert.equal(report.result.finished, true);

    // The page's own WASI in memory writes the very same files.
    const match = await PitchcraftEngine.start(await compiled, { ...m, ...pitch, keyboard: false });
    while (match.frame(0) !== null);
    const { report: player, fullReport: text, files } = match.finish();
    assert.ok(Buffer.from(files["replay.jsonl"]).equals(read(wasm, "replay.jsonl")));
    assert.ok(Buffer.from(files["Pitchcraft.log"]).equals(read(wasm, "Pitchcraft.log")));
    assert.deepEqual(figures(files["report.json"]), report);
    assert.match(text, new RegExp(`^Pitchcraft match: ${m.players} a side, ends after 3 minutes`));
    assert.match(player, new RegExp(`^${m.players} a side, over 3 minutes, match ${m.seed}\n`));
    assert.doesNotMatch(player, /[Tt]eam [01]|State[A-Z]|control mode|person\)/);
  });
}

test("the page's keys reach the record and the report: an aim key moves the person's target, the reset key gives him the ball", async () => {
  const match = await PitchcraftEngine.start(await compiled, { players: 5, controlMode: 1, endMode: 2, seed: 7, ...pitch });
  let frame;
  do frame = match.frame(0); while (frame.s !== 3);  // open play
  frame = match.frame(KeyReset);
  for (let i = 0; i < 3; ++i) frame = match.frame(KeyAimPlusX);
  const c = frame.c, [x, y, , tx, ty] = frame.p[0].slice(6 * c, 6 * c + 5);
  assert.deepEqual(frame.w, [0, c], "the reset key gives the controlled player the ball");
  assert.equal(match.teamWithBall(), 0, "the record's team with the ball");
  assert.ok(tx - x > 2 && Math.abs(ty - y) < 0.5, `target (${tx}, ${ty}) of a player at (${x}, ${y}) lies 3 m toward +X`);
  frame = match.frame(KeyAimMinusY | KeyPass);  // back toward his own goal: never offside
  assert.equal(frame.k, 1, "he kicks");
  const { fullReport: report, files } = match.finish();
  assert.match(report, /the person ended the match in StateHasBall/);
  assert.match(report, /a person at the keyboard \(control mode 1\) in team 0/);
  assert.match(report, /The "ball to your player" key was used 1 time/);
  const figures = JSON.parse(Buffer.from(files["report.json"]).toString());
  assert.equal(figures.result.ballToPlayerKey.presses, 1);
  assert.equal(figures.person.kicks, 1, "the page's kick is the person's");
});

test("the person's kick goes with the power given with his KeyPass; a tap is the library's kick", async () => {
  // Two players a side: the only team-mate is the goalkeeper, never a receiver, so a kick along
  // +Y is a kick into space, 15 m/s from the library.
  const rolled = {};
  for (const power of [0, 1]) {
    const match = await PitchcraftEngine.start(await compiled, { players: 2, controlMode: 1, endMode: 2, seed: 7, ...pitch });
    let frame;
    do frame = match.frame(0); while (frame.s !== 3);
    frame = match.frame(KeyReset);
    for (let i = 0; i < 3; ++i) frame = match.frame(0);
    const from = frame.b[1];
    frame = match.frame(KeyPass | KeyAimPlusY, power);
    // A third of a second of the ball's run, before anyone near the centre spot can reach it.
    for (let i = 0; i < 10 && frame.s === 3 && !frame.w; ++i) frame = match.frame(0);
    rolled[power] = frame.b[1] - from;
    assert.ok(Math.abs(match.kickPower(0.575) - 0.5) < 1e-6, "the page's charge bar shows the host's power");
    match.finish();
  }
  // 15 m/s and 46 m/s under a drag of 1/s: 4.3 m and 13 m in a third of a second.
  assert.ok(rolled[0] > 3.5 && rolled[0] < 5.5, `a tap rolled ${rolled[0]} m`);
  assert.ok(rolled[1] > 11.5, `full power rolled ${rolled[1]} m`);
});

test("the worker's exports answer as a failed thread creation does", async () => {
  const dir = fs.mkdtempSync(path.join(scratch, "worker-"));
  const { x } = await nodeInstance(dir);
  const ENOTSUP = 58;  // WASI's value
  assert.equal(x.pitchcraftStartThread(), ENOTSUP);
  assert.equal(x.pitchcraftEndThread(), -1);
  const log = read(dir, "Pitchcraft.log").toString();
  assert.match(log, /: Created thread with ID: 0\r\n/);
  assert.match(log, new RegExp(`: ERROR pitchcraftStartThread could not create thread. GetLastError\\(\\)=${ENOTSUP}\\r\\n`));
  assert.match(log, /: WARNING pitchcraftEndThread called but hThread==0\r\n/);
});

test("bad options are refused with a reason, and an instance plays one match", async () => {
  const { x, text } = await nodeInstance(fs.mkdtempSync(path.join(scratch, "options-")));
  const cases = [
    [[0, 1, 0, 5, 52.5, 34], /players per team must be 1 to 11/],
    [[11, 5, 0, 5, 52.5, 34], /control mode must be 0 to 4/],
    [[11, 1, 6, 5, 52.5, 34], /end rule must be 0 to 5/],
    [[11, 1, 0, 0, 52.5, 34], /seed must not be 0/],
    [[11, 1, 0, 5, 3, 34], /half length and half width must be 4 to 500/],
    [[11, 1, 0, 5, 52.5, NaN], /half length and half width must be 4 to 500/],
  ];
  for (const [args, message] of cases) {
    assert.equal(x.webStart(...args, 1), -1, String(args));
    assert.match(text(x.webError()), message);
  }
  assert.equal(x.webFrame(0), -1, "no match runs");
  assert.equal(x.webFinish(), 0);
  assert.equal(x.webStart(3, 1, 2, 5, 52.5, 34, 1), 0);
  assert.equal(x.webStart(3, 1, 2, 5, 52.5, 34, 1), -1);
  assert.match(text(x.webError()), /instantiate the module again/);
});

test("the page's person takes the kick-off at every difficulty; a match to watch leaves it to the library", async () => {
  for (const difficulty of ["easy", "normal", "hard"]) {
    for (const seed of [3, 11, 40]) {
      const match = await PitchcraftEngine.start(await compiled, { players: 5, controlMode: 3, endMode: 2, seed, ...pitch, difficulty });
      let frame;
      do frame = match.frame(0); while (!frame.w);
      assert.equal(frame.w[0], 0, `${difficulty}, seed ${seed}: the first to hold the ball is of his side`);
      const { report } = match.finish();
      assert.match(report, new RegExp(`^5 a side, over 3 minutes, ${difficulty}, match ${seed}\\n`));
    }
  }
  const watched = await PitchcraftEngine.start(await compiled, { players: 5, controlMode: 0, endMode: 2, seed: 3, ...pitch, difficulty: "easy" });
  assert.equal(watched.header.options.difficulty, undefined, "no difficulty in a match to watch");
  watched.finish();
});
