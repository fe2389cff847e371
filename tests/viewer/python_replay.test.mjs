// A replay saved by the Python package (MatchEnv.save_replay to a .html path) opens in the
// browser: the page rebuilds every frame of the replay.jsonl written beside it, its end shows
// the episode's score, and the page reports nothing.
//
// Environment: PITCHCRAFT_VENV_PYTHON (the interpreter of the venv with the package installed,
// build/venv/bin/python).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openBrowser } from "./browser.mjs";
import { makeScratchFolder } from "../support/scratch.mjs";

const python = process.env.PITCHCRAFT_VENV_PYTHON;
assert.ok(python, "PITCHCRAFT_VENV_PYTHON must be set");
const dir = makeScratchFolder("python-replay");
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

test("a replay saved by MatchEnv.save_replay plays in the viewer", async () => {
  const pageFile = path.join(dir, "replay.html");
  // A seeded minute of an 11-a-side match, the agent running at the goal and shooting now and then.
  const script = `
import sys, pitchcraft
env = pitchcraft.MatchEnv(keep_replay=True, max_steps=900)
env.reset(seed=21)
done, step = False, 0
while not done:
    _, _, terminated, truncated, _ = env.step((1, 4 if step % 90 == 0 else 0))
    done, step = terminated or truncated, step + 1
env.save_replay(sys.argv[1])
print(*env.match_view()["score"])
`;
  const score = execFileSync(python, ["-c", script, pageFile], { encoding: "utf8" }).trim().split(" ").map(Number);
  const lines = fs.readFileSync(path.join(dir, "replay.jsonl"), "utf8").trim().split("\n");
  assert.ok(lines.length > 900, `${lines.length} lines`);

  const browser = await openBrowser();
  try {
    const { page, problems } = await browser.newPage();
    await page.goto("file://" + pageFile);
    await page.waitForFunction(() => !["empty", "loading"].includes(document.body.dataset.state));
    assert.equal(await page.evaluate(() => document.body.dataset.state), "ready");
    const frames = JSON.parse(await page.evaluate(() =>
      JSON.stringify(Array.from({ length: window.pitchcraftReplay.frames }, (_, i) => window.pitchcraftReplay.frame(i)))));
    assert.equal(frames.length, lines.length - 1);
    const first = frames.findIndex((f, i) => JSON.stringify(f) !== JSON.stringify(JSON.parse(lines[i + 1])));
    assert.equal(first, -1, `frame ${first} differs from its line`);
    await page.keyboard.press("End");
    assert.equal(await page.textContent("#goals0"), String(score[0]));
    assert.equal(await page.textContent("#goals1"), String(score[1]));
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});
