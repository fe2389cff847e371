// The pitch as both pages draw it: replay.html (a recorded match) and play.html (a live one).
// Build steps inline this file into each page (viewer/inline_page.cmake), so both stay single
// files that open from disk.
//
// A frame is one line of replay.jsonl, parsed: f frame, t clock (ms), s state, g score, b ball
// (x, y, height), w holder [team, player] or null, k 1 when a kick was carried out, c the
// person's player, p per team a flat list of x, y, heading, targetX, targetY, role per player.
// The header names the values of states and roles (header.states, header.roles: value to name);
// the pages go by those names. A replay whose header names no roles shows no role letters.
"use strict";
const PitchcraftDraw = (() => {
  // World to screen: the pitch's long axis (world Y) runs left to right, world X bottom to top.
  // So the screen's directions in the world, which play.html turns into the aim keys:
  const worldDirection = { up: [1, 0], down: [-1, 0], right: [0, 1], left: [0, -1] };
  const margin = 7;  // metres of surround drawn around the lines
  const roleLetters = { RoleGoalKeeper: "K", RoleOfferFront: "F", RoleOfferBack: "B", RoleAttack: "A", RolePassedBall: "P",
                        RoleReceiveBall: "R" };
  const colours = { team: ["#3d8bfd", "#f45f5c"], keeper: ["#36d399", "#fbbd23"], person: "#ffe066" };
  // The same colours for the pages' own elements (scores, legends): --team0, --keeper1, --person.
  for (let t = 0; t < 2; ++t) {
    document.documentElement.style.setProperty(`--team${t}`, colours.team[t]);
    document.documentElement.style.setProperty(`--keeper${t}`, colours.keeper[t]);
  }
  document.documentElement.style.setProperty("--person", colours.person);

  const pad = (v, w) => String(v).padStart(w, "0");
  function clockText(ms) {
    const tenths = Math.round(ms / 100);
    return `${pad(Math.floor(tenths / 600), 2)}:${pad(Math.floor(tenths / 10) % 60, 2)}.${tenths % 10}`;
  }

  // What happened between two frames, for the replay's timeline.
  function frameEvent(before, frame, header) {
    if (!before) return null;
    const pitch = header.pitch, states = header.states || {};
    const now = states[frame.s], was = states[before.s];
    if (frame.g[0] !== before.g[0] || frame.g[1] !== before.g[1]) {
      const team = frame.g[0] !== before.g[0] ? 0 : 1;
      return { kind: "goal", text: `Goal for team ${team}: ${frame.g[0]}:${frame.g[1]}` };
    }
    if (now === "StateOutside" && was !== "StateOutside") {
      const [x] = frame.b;
      const overTouchLine = x !== null && Math.abs(x - pitch.centerX) > pitch.halfWidth;
      return { kind: "out", overTouchLine, text: overTouchLine ? "Ball out over the touch line" : "Ball out over the goal line" };
    }
    if (now === "StateOffside" && was !== "StateOffside") return { kind: "offside", text: "Offside" };
    if (now === "State_GoalKeeperHasBall" && was === "StateHasBall") {
      const team = frame.w ? frame.w[0] : null;
      return { kind: "catch", text: team === null ? "The goalkeeper catches" : `Team ${team}'s goalkeeper catches` };
    }
    return null;
  }

  // The score, clock, state and ball as the pages' headers show them.
  function describe(frame, header) {
    const states = header.states || {};
    const holder = frame.w ? `held by team ${frame.w[0]} #${frame.w[1]}` : "free";
    return {
      goals: frame.g,
      clock: clockText(frame.t),
      state: states[frame.s] || `state ${frame.s}`,
      ball: `ball ${holder}, height ${(frame.b[2] || 0).toFixed(2)} m`,
    };
  }

  // A view of one pitch on one canvas. options.vertical: world Y runs bottom to top (team 0
  // attacks up the screen) and world X left to right, for a screen taller than wide; the view's
  // worldDirection says so. options.minRadius: players drawn at least this many CSS pixels across
  // their radius, for a small screen; options.minFont: their numbers at least this many CSS
  // pixels high (the circle grows to hold them).
  function createView(canvas, header, options = {}) {
    const vertical = Boolean(options.vertical);
    const minRadius = options.minRadius || 0;
    const minFont = options.minFont || 0;
    let numberFont = 0;  // CSS pixels of the players' numbers, as last drawn
    const ctx = canvas.getContext("2d");
    const pitch = header.pitch;
    const n = header.playersPerTeam;
    const roleNames = header.roles || {};
    const along = 2 * (pitch.halfLength + margin), across = 2 * (pitch.halfWidth + margin);
    const worldW = vertical ? across : along, worldH = vertical ? along : across;
    let scale = 1;  // canvas pixels per metre
    let cssScale = 1;  // CSS pixels per metre

    // The largest picture that fits width by height CSS pixels.
    function fit(width, height) {
      const w = Math.max(200, Math.min(width, (Math.max(150, height) * worldW) / worldH));
      canvas.style.width = `${w}px`;
      canvas.style.height = `${(w * worldH) / worldW}px`;
      canvas.width = Math.round(w * (window.devicePixelRatio || 1));
      canvas.height = Math.round((canvas.width * worldH) / worldW);
      scale = canvas.width / worldW;
      cssScale = w / worldW;
    }
    const sx = vertical ? (x, y) => (x - pitch.centerX + pitch.halfWidth + margin) * scale
                        : (x, y) => (y - pitch.centerY + pitch.halfLength + margin) * scale;
    const sy = vertical ? (x, y) => (pitch.halfLength + margin - (y - pitch.centerY)) * scale
                        : (x, y) => (pitch.halfWidth + margin - (x - pitch.centerX)) * scale;
    // The world rectangle between x0..x1 and y0..y1 on the canvas: [left, top, width, height].
    const box = (x0, x1, y0, y1) => {
      const a = [sx(x0, y0), sy(x0, y0)], b = [sx(x1, y1), sy(x1, y1)];
      return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1])];
    };
    // A world point in CSS pixels from the canvas's top left corner.
    const toScreen = (x, y) => [sx(x, y) / scale * cssScale, sy(x, y) / scale * cssScale];

    function drawPitch() {
      ctx.fillStyle = "#2f7a3b";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      const stripes = 12, L = pitch.halfLength * 2;
      const X0 = pitch.centerX - pitch.halfWidth, X1 = pitch.centerX + pitch.halfWidth;
      for (let i = 0; i < stripes; i += 2) {
        const y0 = pitch.centerY - pitch.halfLength + (L * i) / stripes;
        ctx.fillStyle = "#34843f";
        ctx.fillRect(...box(X0, X1, y0, y0 + L / stripes));
      }
      ctx.strokeStyle = "rgba(255,255,255,0.85)";
      ctx.lineWidth = Math.max(1.5, 0.12 * scale);
      const x0 = pitch.centerX - pitch.halfWidth, x1 = pitch.centerX + pitch.halfWidth;
      const y0 = pitch.centerY - pitch.halfLength, y1 = pitch.centerY + pitch.halfLength;
      ctx.strokeRect(...box(x0, x1, y0, y1));
      ctx.beginPath(); ctx.moveTo(sx(x1, pitch.centerY), sy(x1, pitch.centerY)); ctx.lineTo(sx(x0, pitch.centerY), sy(x0, pitch.centerY)); ctx.stroke();
      const r = Math.min(9.15, pitch.halfWidth / 3);
      ctx.beginPath(); ctx.arc(sx(pitch.centerX, pitch.centerY), sy(pitch.centerX, pitch.centerY), r * scale, 0, 2 * Math.PI); ctx.stroke();
      ctx.fillStyle = "white";
      ctx.beginPath(); ctx.arc(sx(pitch.centerX, pitch.centerY), sy(pitch.centerX, pitch.centerY), 0.3 * scale, 0, 2 * Math.PI); ctx.fill();
      // Penalty areas where the pitch is large enough for them.
      const depth = Math.min(16.5, pitch.halfLength * 0.3), half = Math.min(20.16, pitch.halfWidth * 0.6);
      for (const end of [-1, 1]) {
        const line = pitch.centerY + end * pitch.halfLength;
        const inner = line - end * depth;
        ctx.strokeRect(...box(pitch.centerX - half, pitch.centerX + half, line, inner));
        // The goal: mouth on the line, net behind it.
        const gw = pitch.goalWidth / 2, back = line + end * pitch.goalDepth;
        ctx.fillStyle = "rgba(255,255,255,0.18)";
        ctx.fillRect(...box(pitch.centerX - gw, pitch.centerX + gw, line, back));
        ctx.strokeStyle = "white";
        ctx.strokeRect(...box(pitch.centerX - gw, pitch.centerX + gw, line, back));
        ctx.strokeStyle = "rgba(255,255,255,0.85)";
      }
    }

    function drawPerson(px, py, radius, charge) {
      ctx.strokeStyle = colours.person;
      ctx.lineWidth = 3;
      ctx.beginPath(); ctx.arc(px, py, radius + 5, 0, 2 * Math.PI); ctx.stroke();
      const top = py - radius - 9, w = Math.max(6, radius * 0.8);
      ctx.fillStyle = colours.person;
      ctx.beginPath(); ctx.moveTo(px, top); ctx.lineTo(px - w, top - w * 1.4); ctx.lineTo(px + w, top - w * 1.4); ctx.closePath(); ctx.fill();
      ctx.strokeStyle = "rgba(0,0,0,0.6)"; ctx.lineWidth = 1; ctx.stroke();
      if (charge === null || charge === undefined) return;
      const barW = Math.max(40, radius * 6), barH = Math.max(7, radius * 0.8), barY = top - w * 1.4 - barH - 5;
      ctx.fillStyle = "rgba(0,0,0,0.65)";
      ctx.fillRect(px - barW / 2 - 2, barY - 2, barW + 4, barH + 4);
      ctx.fillStyle = `hsl(${Math.round(55 - 55 * charge)}, 95%, 55%)`;  // yellow to red
      ctx.fillRect(px - barW / 2, barY, barW * Math.min(1, Math.max(0, charge)), barH);
    }

    function drawPlayers(f, options) {
      const perCss = scale / Math.max(cssScale, 1e-6);  // canvas pixels per CSS pixel
      const fontPx = Math.max(Math.round(Math.max(5, 0.9 * scale, minRadius * perCss) * 1.1), Math.ceil(minFont * perCss));
      const radius = Math.max(5, 0.9 * scale, minRadius * perCss, fontPx * 0.62);
      numberFont = fontPx / perCss;
      const font = `700 ${fontPx}px system-ui, sans-serif`;
      ctx.font = font;
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      let person = null;
      for (let t = 0; t < 2; ++t) {
        const p = f.p[t];
        for (let i = 0; i < n; ++i) {
          const x = p[6 * i], y = p[6 * i + 1], h = p[6 * i + 2], tx = p[6 * i + 3], ty = p[6 * i + 4], role = p[6 * i + 5];
          if (x === null || y === null) continue;
          const px = sx(x, y), py = sy(x, y);
          const isPerson = t === 0 && f.c !== undefined && f.c === i;
          if ((options.targets || (isPerson && options.personTarget)) && tx !== null && ty !== null) {
            ctx.setLineDash([4, 4]);
            ctx.strokeStyle = isPerson ? colours.person : t === 0 ? "rgba(120,180,255,0.8)" : "rgba(255,140,140,0.8)";
            ctx.lineWidth = 1.5;
            ctx.beginPath(); ctx.moveTo(px, py); ctx.lineTo(sx(tx, ty), sy(tx, ty)); ctx.stroke();
            ctx.setLineDash([]);
            ctx.beginPath(); ctx.arc(sx(tx, ty), sy(tx, ty), 2.5, 0, 2 * Math.PI); ctx.stroke();
          }
          // Facing: forward is (-sin h, cos h) in the world.
          const hr = ((h || 0) * Math.PI) / 180, fx = -Math.sin(hr), fy = Math.cos(hr);
          ctx.strokeStyle = "rgba(0,0,0,0.6)";
          ctx.lineWidth = 2;
          ctx.beginPath(); ctx.moveTo(px, py); ctx.lineTo(sx(x + fx * 1.8, y + fy * 1.8), sy(x + fx * 1.8, y + fy * 1.8)); ctx.stroke();
          ctx.fillStyle = i === 0 ? colours.keeper[t] : colours.team[t];
          ctx.beginPath(); ctx.arc(px, py, radius, 0, 2 * Math.PI); ctx.fill();
          ctx.strokeStyle = "rgba(0,0,0,0.55)";
          ctx.lineWidth = 1.5;
          ctx.stroke();
          if (f.w && f.w[0] === t && f.w[1] === i) {
            ctx.strokeStyle = "white"; ctx.lineWidth = 2.5;
            ctx.beginPath(); ctx.arc(px, py, radius + 2.5, 0, 2 * Math.PI); ctx.stroke();
          }
          if (isPerson) person = [px, py];
          if (t === 0 && options.receiver === i) {
            // The team-mate his pass would go to: a dashed ring in his colour.
            ctx.strokeStyle = colours.person; ctx.lineWidth = 2.5; ctx.setLineDash([5, 4]);
            ctx.beginPath(); ctx.arc(px, py, radius + 5, 0, 2 * Math.PI); ctx.stroke();
            ctx.setLineDash([]);
          }
          ctx.fillStyle = i === 0 ? "#111" : "white";
          ctx.fillText(String(i), px, py + 0.5);
          const letter = roleLetters[roleNames[role]];
          if (options.roles && letter) {
            ctx.fillStyle = "#fff";
            ctx.font = `600 ${Math.round(radius * 0.9)}px ui-monospace, monospace`;
            ctx.fillText(letter, px + radius * 1.5, py - radius * 1.2);
            ctx.font = font;
          }
        }
      }
      if (person) drawPerson(person[0], person[1], radius, options.charge);  // on top of everyone near him
    }

    function drawBall(f) {
      const [x, y, z] = f.b;
      if (x === null || y === null) return;
      const height = z || 0;
      const r = Math.max(3.5, 0.35 * scale) * (1 + Math.min(height, 6) * 0.08);
      ctx.fillStyle = "rgba(0,0,0,0.35)";
      ctx.beginPath(); ctx.ellipse(sx(x, y), sy(x, y), r, r * 0.7, 0, 0, 2 * Math.PI); ctx.fill();
      const lift = height * scale;  // drawn up the screen by its height
      ctx.fillStyle = "white";
      ctx.strokeStyle = "#222";
      ctx.lineWidth = 1.2;
      ctx.beginPath(); ctx.arc(sx(x, y), sy(x, y) - lift, r, 0, 2 * Math.PI); ctx.fill(); ctx.stroke();
    }

    // options: targets (every player's), personTarget (the person's only), roles, charge (the
    // power of the person's kick being charged, 0 to 1, or null), receiver (the index of the
    // person's team-mate that his pass would go to, marked).
    function draw(frame, options = {}) {
      drawPitch();
      if (!frame) return;
      drawPlayers(frame, options);
      drawBall(frame);
    }

    const directions = vertical ? { up: [0, 1], down: [0, -1], right: [1, 0], left: [-1, 0] } : worldDirection;
    return { fit, draw, toScreen, worldDirection: directions, vertical, numberFont: () => numberFont };
  }

  return { createView, frameEvent, describe, clockText, worldDirection };
})();
