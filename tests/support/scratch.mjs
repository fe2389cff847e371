// The one place where a node test makes a folder for its files in the system's temporary
// folder: a new one, whose name no other process is given (two copies of the suite may run at
// once). tests/check_scratch.sh refuses a test that reaches the temporary folder any other way.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export function makeScratchFolder(what) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `pitchcraft-${what}-`));
}
