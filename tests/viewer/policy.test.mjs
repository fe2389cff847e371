// A policy file exported by the Python package (pitchcraft.export_policy) steers the person's
// player of play.html: chosen on the start panel, it acts on the observation that the module
// builds, to the very actions that the package's own load_policy computes from it; a damaged
// file, or one of another observation layout, gets a clear message on the panel and the keys
// keep the player.
//
// Environment: PITCHCRAFT_PLAY_PAGE (build/wasm/play.html), PITCHCRAFT_VENV_PYTHON (the venv's
// interpreter with the package installed).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openBrowser } from "./browser.mjs";
import { afterFrames, hook, openPlay, startMatch } from "./play_page.mjs";
import { makeScratchFolder } from "../support/scratch.mjs";

const python = process.env.PITCHCRAFT_VENV_PYTHON;
assert.ok(python, "PITCHCRAFT_VENV_PYTHON must be set");
const dir = makeScratchFolder("policy");
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

// Two policies: seeded random weights (its actions vary with the observation), and one that
// always runs toward the goal attacked (direction 1, no kick).
const made = execFileSync(python, ["-c", `
import sys, numpy as np, pitchcraft
rng = np.random.default_rng(7)
n = pitchcraft.OBSERVATION_SIZE
pitchcraft.export_policy([(rng.normal(0, 1, (16, n)), rng.normal(0, 1, 16), "tanh"),
                          (rng.normal(0, 1, (14, 16)), rng.normal(0, 1, 14), "none")], sys.argv[1] + "/random.json")
bias = np.full(14, -5.0); bias[1] = 5.0; bias[9] = 5.0
pitchcraft.export_policy([(np.zeros((14, n)), bias, "none")], sys.argv[1] + "/runner.json")
print("ok")
`, dir], { encoding: "utf8" }).trim();
assert.equal(made, "ok");

const choose = async (page, file) => {
  await page.setInputFiles("#policyFile", file);
  await page.waitForFunction(() => document.getElementById("policyNote").textContent !== "");
  return page.textContent("#policyNote");
};

test("an exported policy plays the person's player, to the actions the package computes", async () => {
  const browser = await openBrowser();
  try {
    const samples = [];
    const { page, problems } = await startMatch(browser, {
      players: 5, controlMode: 3, endMode: 2, seed: 4242,
      before: async (p) => assert.match(await choose(p, path.join(dir, "random.json")), /plays your player/),
    });
    for (let i = 0; i < 6; ++i) {
      await afterFrames(page, 45);
      samples.push(await hook(page, () => window.pitchcraft.policy.last));
    }
    const policy = await hook(page, () => window.pitchcraft.policy);
    assert.equal(policy.name, "random.json");
    assert.ok(policy.decisions >= 60, `${policy.decisions} decisions`);
    const input = path.join(dir, "samples.json");
    fs.writeFileSync(input, JSON.stringify(samples.map((s) => s.observation)));
    const expected = JSON.parse(execFileSync(python, ["-c", `
import json, sys, numpy as np, pitchcraft
obs = np.array(json.load(open(sys.argv[2])), np.float32)
print(json.dumps(pitchcraft.load_policy(sys.argv[1])(obs).tolist()))
`, path.join(dir, "random.json"), input], { encoding: "utf8" }));
    assert.deepEqual(samples.map((s) => s.action), expected);
    assert.ok(new Set(expected.map(String)).size > 1, "the samples' actions all alike: a weak check");
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});

test("the runner policy holds the aim toward the goal attacked, frame after frame", async () => {
  const browser = await openBrowser();
  try {
    const { page, names } = await startMatch(browser, {
      players: 3, controlMode: 1, endMode: 2, seed: 99,
      before: async (p) => choose(p, path.join(dir, "runner.json")),
    });
    const keys = [];
    await hook(page, () => { window.pitchcraftKeys = []; window.pitchcraft.beforeFrame = () => window.pitchcraftKeys.push(window.pitchcraft.keys); });
    await afterFrames(page, 120);
    keys.push(...(await hook(page, () => window.pitchcraftKeys.slice(1))));
    assert.ok(keys.length >= 100);
    assert.ok(keys.every((k) => k === names.keys.KeyAimPlusY), `keys other than KeyAimPlusY: ${[...new Set(keys)]}`);
  } finally {
    await browser.close();
  }
});

// A policy was trained in the vector environment, where the person's keys have none of the
// page's skills: with one, the match is played without them (the difficulty's handicap and his
// side's kick-off placement among them), and without one the same match has them.
test("a policy plays with the page's skills off, as it was trained", async () => {
  const browser = await openBrowser();
  try {
    const kickOff = async (policy) => {
      const { page } = await startMatch(browser, {
        players: 5, controlMode: 3, endMode: 2, seed: 4242,
        before: async (p) => {
          await p.selectOption("#difficulty", "hard");
          if (policy) await choose(p, path.join(dir, "runner.json"));
        },
      });
      await afterFrames(page, 1);
      return hook(page, () => {
        const f = window.pitchcraft.frame, o = window.pitchcraft.header.options;
        // The team-0 field player nearest the ball, as the first frame left them.
        let nearest = Infinity;
        for (let i = 1; i < 5; ++i) nearest = Math.min(nearest, Math.hypot(f.p[0][6 * i] - f.b[0], f.p[0][6 * i + 1] - f.b[1]));
        return { skills: o.personSkills !== false, difficulty: o.difficulty, nearest };
      });
    };
    const withPolicy = await kickOff(true), withKeys = await kickOff(false);
    assert.equal(withPolicy.skills, false);
    assert.equal(withPolicy.difficulty, undefined);
    assert.ok(withPolicy.nearest > 3, `with a policy his side stands back at the kick-off (${withPolicy.nearest} m)`);
    assert.equal(withKeys.skills, true);
    assert.equal(withKeys.difficulty, "hard");
    assert.ok(withKeys.nearest < 1, `with the keys his kick-off taker stands at the ball (${withKeys.nearest} m)`);
  } finally {
    await browser.close();
  }
});

test("a damaged policy file, or one of another layout, is refused with a clear message", async () => {
  const good = JSON.parse(fs.readFileSync(path.join(dir, "random.json"), "utf8"));
  const cases = [
    ["truncated.json", fs.readFileSync(path.join(dir, "random.json"), "utf8").slice(0, 500), /not JSON/],
    ["layout.json", JSON.stringify({ ...good, observation: { size: 160, layout: "ball:0:6" } }), /another observation layout/],
    ["weights.json", JSON.stringify({ ...good, layers: [{ ...good.layers[0], weight: good.layers[0].weight.slice(0, 40) }, good.layers[1]] }),
     /weights of layer 1 are damaged/],
    ["format.json", JSON.stringify({ format: "something else" }), /format/],
  ];
  const browser = await openBrowser();
  try {
    const { page, problems } = await openPlay(browser);
    for (const [name, text, message] of cases) {
      const file = path.join(dir, name);
      fs.writeFileSync(file, text);
      await page.setInputFiles("#policyFile", []);
      const note = await choose(page, file);
      assert.match(note, message, name);
      assert.match(note, new RegExp(`^${name}: This is not a usable policy file`), name);
      assert.equal(await page.getAttribute("#policyNote", "class"), "note error");
    }
    // The keys keep the player: the match starts without a policy.
    await page.click("#start");
    await page.waitForFunction(() => window.pitchcraft.phase === "playing");
    assert.equal(await hook(page, () => window.pitchcraft.policy), null);
    assert.deepEqual(problems, { errors: [], requests: [] });
  } finally {
    await browser.close();
  }
});
