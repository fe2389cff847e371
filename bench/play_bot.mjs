// Whole matches on the page's engine (web/engine.js, the person's keys as play.html sends them)
// played by a scripted player at each difficulty: he runs at a free ball, presses and sprints at
// the computer's carrier, carries the ball toward goal and, 12 to 20 m out, shoots with a half
// charge at the post away from the goalkeeper (or, every fourth shot, straight at him). Prints the
// goals, the shots by placement, and the presses: how many ended with his side's ball, and how
// many with his own player's within 4 s. With "timed" he presses only from in front of the
// carrier, and otherwise first runs into the carrier's way (a press with timing, against one at
// every ball). Not a test: a measurement of how the difficulties play.
//
//   node bench/play_bot.mjs build/wasm/pitchcraft.wasm [matches per difficulty] [timed]
import fs from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const PitchcraftEngine = require("../web/engine.js");
const [modulePath = "build/wasm/pitchcraft.wasm", count = "3", pressMode = "always"] = process.argv.slice(2);
const timed = pressMode === "timed";
const compiled = await WebAssembly.compile(fs.readFileSync(modulePath));
const PlusY = 0x02, MinusY = 0x04, PlusX = 0x08, MinusX = 0x10, Pass = 0x20;
const halfLength = 52.5;

function toward(dx, dy) {
  const d = Math.hypot(dx, dy), edge = 0.3827 * d;
  return (dx > edge ? PlusX : 0) | (dx < -edge ? MinusX : 0) | (dy > edge ? PlusY : 0) | (dy < -edge ? MinusY : 0);
}

async function play(difficulty, seed) {
  const match = await PitchcraftEngine.start(compiled, { players: 5, controlMode: 3, endMode: 1, seed, halfLength, halfWidth: 34, difficulty, stdout: () => {} });
  const shots = { corner: { n: 0, goals: 0, saved: 0 }, middle: { n: 0, goals: 0, saved: 0 } };
  let f = match.frame(0), charge = 0, pending = null, shotCount = 0, presses = 0, pressWins = 0, pressing = false;
  let n = 0, pressFrom = 0, ownWins = 0;  // ownWins: by his own player within 4 s of the press
  while (f) {
    let keys = 0, power = 0, press = false, sprint = false;
    const c = f.c, me = c !== undefined ? f.p[0].slice(6 * c, 6 * c + 2) : null;
    const mine = f.w && f.w[0] === 0 && f.w[1] === c;
    if (pending && (f.g[0] !== pending.g || (f.w && f.w[0] === 1) || f.s !== 3)) {
      const r = shots[pending.kind];
      if (f.g[0] !== pending.g) ++r.goals;
      else if (f.w && f.w[0] === 1 && f.w[1] === 0) ++r.saved;
      pending = null;
    }
    if (f.s === 3 && me) {
      if (mine) {
        const toLine = halfLength - me[1];
        if (toLine < 20 && toLine > 11 && Math.abs(me[0]) < 12) {
          if (++charge >= 15) {
            const keeperX = f.p[1][0];
            const kind = shotCount++ % 4 === 3 ? "middle" : "corner";
            keys = PlusY | (kind === "middle" ? 0 : keeperX > 0 ? MinusX : PlusX) | Pass;
            power = match.kickPower(0.5);
            ++shots[kind].n;
            pending = { kind, g: f.g[0] };
            charge = 0;
          } else keys = PlusY;
        } else {
          charge = 0;
          keys = toward(-me[0] * 0.3, 10);  // up the pitch, drifting to the middle
          sprint = toLine > 25;
        }
      } else if (f.w && f.w[0] === 1) {
        const carrier = f.p[1].slice(6 * f.w[1], 6 * f.w[1] + 2);
        const wx = f.b[0] - carrier[0], wy = f.b[1] - carrier[1], mx = me[0] - carrier[0], my = me[1] - carrier[1];
        const front = (wx * mx + wy * my) / Math.max(1e-6, Math.hypot(wx, wy) * Math.hypot(mx, my));
        if (!timed || front > 0.3) {
          press = sprint = true;
          if (!pressing) { ++presses; pressFrom = n; }
          pressing = true;
          keys = toward(f.b[0] - me[0], f.b[1] - me[1]);
        } else {
          // Into his way first: 5 m ahead of the ball.
          const d = Math.max(1e-6, Math.hypot(wx, wy));
          keys = toward(f.b[0] + (5 * wx) / d - me[0], f.b[1] + (5 * wy) / d - me[1]);
          sprint = true;
        }
      } else {
        keys = toward(f.b[0] - me[0], f.b[1] - me[1]);
        sprint = true;
      }
      if (pressing && f.w && f.w[0] === 0) {
        ++pressWins;
        if (f.w[1] === c && n - pressFrom <= 120) ++ownWins;
        pressing = false;
      }
      if (!(f.w && f.w[0] === 1) && !(f.w && f.w[0] === 0)) pressing = pressing && f.w === null;
    }
    f = match.frame(keys, power, { sprint, press }) || null;
    ++n;
    if (f) last = f;
  }
  match.finish();
  return { score: last.g, shots, presses, pressWins, ownWins };
}
let last = null;

for (const difficulty of ["easy", "normal", "hard"]) {
  const total = { won: 0, drawn: 0, lost: 0, for: 0, against: 0, corner: { n: 0, goals: 0, saved: 0 }, middle: { n: 0, goals: 0, saved: 0 }, presses: 0, pressWins: 0, ownWins: 0 };
  for (let i = 0; i < Number(count); ++i) {
    const r = await play(difficulty, 100 + i);
    const [a, b] = r.score;
    total[a > b ? "won" : a === b ? "drawn" : "lost"]++;
    total.for += a;
    total.against += b;
    for (const k of ["corner", "middle"]) for (const x of ["n", "goals", "saved"]) total[k][x] += r.shots[k][x];
    total.presses += r.presses;
    total.pressWins += r.pressWins;
    total.ownWins += r.ownWins;
    console.log(`${difficulty} match ${100 + i}: ${a}-${b}; corner shots ${r.shots.corner.goals}/${r.shots.corner.n} scored (${r.shots.corner.saved} saved), middle ${r.shots.middle.goals}/${r.shots.middle.n} (${r.shots.middle.saved} saved); presses ${r.presses}, won back ${r.pressWins}`);
  }
  console.log(`${difficulty}: won ${total.won}, drawn ${total.drawn}, lost ${total.lost}, goals ${total.for}-${total.against}; corner ${total.corner.goals}/${total.corner.n} scored, ${total.corner.saved} saved; middle ${total.middle.goals}/${total.middle.n} scored, ${total.middle.saved} saved; presses ${total.presses}, ${total.pressWins} won back, ${total.ownWins} by his own tackle within 4 s`);
}
