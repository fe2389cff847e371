// The update step of the WebAssembly module in node against the native library's in
// pitchcraft-sim: the same seeded eight-minute matches, 11 a side, each step timed by its host
// around the pitchcraftUpdate call (node's WASI clock costs about 40 ns more per reading than
// Linux's). Run on its own it prints the comparison; web_figures.mjs and bench_against.sh use it.
// Environment: PITCHCRAFT_MODULE, PITCHCRAFT_SIM, PITCHCRAFT_LIBRARY (release builds).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { WASI } from "node:wasi";

function timing(dir) {
  const t = JSON.parse(fs.readFileSync(path.join(dir, "report.json"), "utf8")).timing;
  return { median: t.medianMicroseconds, mean: t.meanMicroseconds, p99: t.p99Microseconds };
}

async function wasmMatch(module, seed, scratch) {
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

let nativeRuns = 0;
function nativeMatch(sim, library, seed, scratch) {
  const dir = path.join(scratch, `native-${++nativeRuns}`);  // pitchcraft-sim makes a new run folder
  execFileSync(sim, ["play", "--library", library, "--seed", String(seed), "--no-replay", "--quiet", "--out", dir]);
  return timing(dir);
}

const middle = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
// Of several runs of one match, the one whose median step is the median of theirs.
const middleRun = (runs) => runs.find((r) => r.median === middle(runs.map((x) => x.median)));

// Plays every seed `rounds` times on each side, native and WebAssembly in turns, so that the
// machine's changing load falls on both alike; prints one line per seed (its middle runs) and
// returns the median of the ratios of the medians.
export async function compareSteps({ modulePath, sim, library, seeds = [1, 2, 3, 4, 5], rounds = 3 }) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "pitchcraft-wasm-step-"));
  try {
    const fmt = (v) => v.toFixed(1).padStart(6);
    console.log(`seed   native median  mean    p99 | wasm median  mean    p99 | median ratio   (the middle of ${rounds} runs each)`);
    const module = await WebAssembly.compile(fs.readFileSync(modulePath));
    const ratios = [];
    for (const seed of seeds) {
      const native = [], wasm = [];
      for (let r = 0; r < rounds; ++r) {
        native.push(nativeMatch(sim, library, seed, scratch));
        wasm.push(await wasmMatch(module, seed, scratch));
      }
      const n = middleRun(native), w = middleRun(wasm);
      ratios.push(w.median / n.median);
      console.log(`${String(seed).padStart(4)}   ${fmt(n.median)} ${fmt(n.mean)} ${fmt(n.p99)} | ` +
                  `${fmt(w.median)} ${fmt(w.mean)} ${fmt(w.p99)} | ${(w.median / n.median).toFixed(2)}`);
    }
    const median = middle(ratios);
    console.log(`median of the ratios: ${median.toFixed(2)}`);
    return median;
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { PITCHCRAFT_MODULE: modulePath, PITCHCRAFT_SIM: sim, PITCHCRAFT_LIBRARY: library } = process.env;
  if (!modulePath || !sim || !library) throw new Error("PITCHCRAFT_MODULE, PITCHCRAFT_SIM and PITCHCRAFT_LIBRARY must be set");
  await compareSteps({ modulePath, sim, library });
}
