// play.html's card at the end of a match: the result, the main figures of report.json with the
// person's own kicks, the report's texts, and the match's files to save.
"use strict";
const PitchcraftEndScreen = (() => {
  const el = (id) => document.getElementById(id);

  function figures(report, names) {
    const teams = report && Array.isArray(report.teams) ? report.teams : null;
    const table = el("figures");
    table.innerHTML = "";
    el("endNotes").textContent = "";
    if (!teams || teams.length !== 2) return;
    const rows = [
      ["Goals", (t) => t.goals],
      ["Shots", (t) => t.shots],
      ["Passes that arrived", (t) => (t.passes === undefined ? undefined : `${t.passesCompleted} of ${t.passes}`)],
      ["Possession", (t) => (typeof t.possession === "number" ? `${Math.round(t.possession * 100)}%` : undefined)],
    ];
    const [a, b] = names;
    table.insertRow().append(...["", a, b].map((text) => Object.assign(document.createElement("th"), { textContent: text })));
    for (const [label, value] of rows) {
      const cells = teams.map(value);
      if (cells.some((v) => v === undefined || v === null)) continue;
      const row = table.insertRow();
      for (const text of [label, ...cells]) row.insertCell().textContent = String(text);
    }
    // The person's own kicks among his side's, and a practice match said as such.
    const me = report.person, notes = [];
    if (me && me.played && typeof me.shots === "number") {
      notes.push(`Your own kicks: ${me.shots} ${me.shots === 1 ? "shot" : "shots"} (${me.shotsOnGoal} on target, ` +
                 `${me.goals} ${me.goals === 1 ? "goal" : "goals"}), ${me.passes} passes (${me.passesCompleted} arrived).`);
    }
    const presses = report.result && report.result.ballToPlayerKey && report.result.ballToPlayerKey.presses;
    if (presses > 0) notes.push(`A practice match: the ball was given to your player ${presses} ${presses === 1 ? "time" : "times"}.`);
    el("endNotes").textContent = notes.join(" ");
  }

  // The card for a finished match (PitchcraftEngine's finish()): its title, the result in words,
  // the sides' names, and later (it comes up after the pitch has said the result).
  function show(finished, { title, result, names, later }) {
    const files = finished.files;
    el("report").textContent = finished.report;
    el("technicalReport").textContent = finished.fullReport || "";
    let report = null;
    try { report = JSON.parse(new TextDecoder().decode(files["report.json"])); } catch { /* no figures */ }
    el("endTitle").textContent = title;
    el("result").textContent = result;
    figures(report, names);
    el("end").classList.toggle("later", later);
    const link = (id, name, type) => {
      const a = el(id);
      if (a.href) URL.revokeObjectURL(a.href);
      a.href = files[name] ? URL.createObjectURL(new Blob([files[name]], { type })) : "";
    };
    link("downloadReplay", "replay.jsonl", "application/x-ndjson");
    link("downloadLog", "Pitchcraft.log", "text/plain");
    link("downloadReport", "report.json", "application/json");
  }

  return { show };
})();
