#!/usr/bin/env -S node --no-warnings
// Runs a WebAssembly command module (a test program of the wasm build) in node's WASI, as wine
// runs the Windows build's: the arguments pass through, the current directory is preopened,
// and the program's exit code is this process's.
// Usage: run_wasi.mjs PROGRAM.wasm [ARGUMENTS...]
import fs from "node:fs";
import path from "node:path";
import { WASI } from "node:wasi";

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error("usage: run_wasi.mjs PROGRAM.wasm [ARGUMENTS...]");
  process.exit(2);
}
const wasi = new WASI({
  version: "preview1",
  args: [path.basename(program), ...args],
  env: {},
  preopens: { ".": process.cwd() },
  returnOnExit: true,
});
const module = await WebAssembly.compile(fs.readFileSync(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
try {
  process.exitCode = wasi.start(instance);
} catch (e) {
  // A trap: abort() after an uncaught throw, or a fault of the program.
  console.error(`${path.basename(program)}: ${e}`);
  process.exitCode = 134;
}
