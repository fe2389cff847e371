// The WebAssembly module as play.html drives it (and node's tests, the same way): a fresh
// instance for every match, over the file system of wasi.js, through the C ABI of
// web/module.cpp. A failure of the module (its abort, a trap) becomes an Error that says so.
"use strict";
const PitchcraftEngine = (() => {
  const Wasi = typeof PitchcraftWasi !== "undefined" ? PitchcraftWasi : require("./wasi.js");
  const decoder = new TextDecoder();
  const difficulties = ["easy", "normal", "hard"];
  const drills = ["shoot", "pass", "press"];

  // The options of a match: players (1 to 11), controlMode (0 to 4), endMode (0 to 5), seed
  // (not 0), halfLength and halfWidth (metres); keyboard false lets the host's scripted person
  // play instead of the keys given to frame(); difficulty "easy", "normal" or "hard" handicaps
  // the computer's side (none: the library's match as it is); twoPlayers a second person steers
  // a player of team 1 (frame()'s secondKeys); skills false plays the person's keys without the
  // page's skills (as a policy was trained); drill "shoot", "pass" or "press" plays that practice drill.
  // stdout(text) receives the module's output.
  async function start(module, options) {
    const system = Wasi.create({ stdout: options.stdout });
    const instance = await WebAssembly.instantiate(module, system.imports);
    const x = instance.exports;
    const text = (ptr) => {
      const bytes = new Uint8Array(x.memory.buffer, ptr);
      return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
    };
    const call = (f) => {
      try {
        return f();
      } catch (e) {
        const why = system.stderr.trim() || e.message;
        throw new Error(`The engine stopped: ${why}`);
      }
    };
    call(() => system.initialize(instance));  // the library's load entry: the log begins
    const o = options;
    const started = call(() => x.webStart(o.players, o.controlMode, o.endMode, o.seed, o.halfLength, o.halfWidth,
                                          o.keyboard === false ? 0 : 1, difficulties.indexOf(o.difficulty),
                                          (o.twoPlayers ? 1 : 0) | (o.skills === false ? 2 : 0),
                                          drills.indexOf(o.drill) + 1));
    if (started !== 0) throw new Error(`The match cannot start: ${text(x.webError())}`);
    const header = JSON.parse(text(x.webHeader()));
    let over = false;

    return {
      header,
      // One host frame with these keyFlags and the power (0 to 1) of a kick that the person's
      // KeyPass orders in it, an analog aim (a world direction, [0, 0] for the keys') and whether
      // he sprints and presses: the frame as its replay line says, or null once the match has ended.
      frame(keys, kickPower = 0, { aim = [0, 0], sprint = false, press = false, secondKeys = 0 } = {}) {
        if (over) return null;
        const played = call(() => x.webFrame(keys >>> 0, kickPower, aim[0], aim[1], (sprint ? 1 : 0) | (press ? 2 : 0),
                                             secondKeys >>> 0));
        if (played < 0) throw new Error(text(x.webError()));
        if (played === 0) return null;
        return JSON.parse(text(x.webFrameLine()));
      },
      // The power, 0 to 1, of a kick key held this many seconds.
      kickPower: (seconds) => x.webKickPower(seconds),
      // The player of team 1 that the second person steers (-1 without him), and a drill's
      // result: "running" (or a match), "done", "try again".
      secondPlayer: () => x.webSecondPlayer(),
      drillResult: () => ["running", "done", "try again"][x.webDrillResult()] || "running",
      // The person's sprint stamina, 0 to 1.
      stamina: () => x.webStamina(),
      // The team-mate (index) that a tap with these keys and aim would pass to now, or -1.
      receiver: (keys, aim = [0, 0]) => x.webReceiver(keys >>> 0, aim[0], aim[1]),
      // What the host made of the person's last kick: "library", "pass", "shot" or "charged".
      lastKick: () => ["library", "pass", "shot", "charged"][x.webLastKick()] || "library",
      // The observation of team 0's person's player after the last frame (a copy), the layout
      // of its fields, and the keys and kick power of a policy's action: for web/policy.js.
      observe() {
        const ptr = call(() => x.webObserve());
        if (ptr === 0) throw new Error(text(x.webError()));
        return new Float32Array(x.memory.buffer, ptr, x.webObservationSize()).slice();
      },
      observationLayout: () => text(x.webObservationLayout()),
      agentInput: (direction, kick) => ({ keys: x.webAgentKeys(direction, kick) >>> 0, kickPower: x.webAgentKickPower(kick) }),
      // The record's teamIdxWithBall after the last frame: the team in possession, or the one
      // whose kick the ball last had.
      teamWithBall: () => x.webTeamWithBall(),
      // How the last frame stopped play, by the library's account: {kind, team}, kind "goal",
      // "throwIn", "corner", "offside" or "goalkeeper", team the side whose ball it is next (after
      // a goal the conceding side; -1 when the record names none); null while play goes on.
      restart: () => JSON.parse(text(x.webRestart())),
      // Ends the match (also before its end rule): the report's text in a player's words, the
      // full one as pitchcraft-sim prints it, and the match's files.
      finish() {
        if (over) throw new Error("the match has already been finished");
        over = true;
        const report = call(() => x.webFinish());
        if (report === 0) throw new Error(text(x.webError()));
        const files = {};
        for (const name of ["replay.jsonl", "Pitchcraft.log", "report.json"]) files[name] = system.file(name);
        const [player, full] = text(report).split("\f");
        return { report: player, fullReport: full, files };
      },
    };
  }

  // An instance that plays no match, and a text of its memory.
  async function bare(module) {
    const system = Wasi.create({});
    const instance = await WebAssembly.instantiate(module, system.imports);
    system.initialize(instance);
    const x = instance.exports;
    const text = (ptr) => {
      const bytes = new Uint8Array(x.memory.buffer, ptr);
      return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
    };
    return { x, text };
  }

  // The module's observation layout and size.
  async function observationLayout(module) {
    const { x, text } = await bare(module);
    return { layout: text(x.webObservationLayout()), size: x.webObservationSize() };
  }

  // The record's states, roles and key bits, each an object from its name ("StateHasBall",
  // "RoleGoalKeeper", "KeyPass") to its value: the library's one list, so that no page spells
  // out a value.
  async function names(module) {
    const { x, text } = await bare(module);
    const lists = JSON.parse(text(x.webNames()));
    const byName = (list) => Object.fromEntries(Object.entries(list).map(([value, name]) => [name, Number(value)]));
    return { states: byName(lists.states), roles: byName(lists.roles), keys: byName(lists.keys) };
  }

  return { start, observationLayout, names };
})();
if (typeof module !== "undefined") module.exports = PitchcraftEngine;  // node's tests load it too
