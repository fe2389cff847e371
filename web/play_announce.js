// What play.html tells a player as the match goes: a big word on the pitch for a moment, with a
// line under it, and the line of the latest events under the pitch. create(board, eventLine,
// clock) shows them in those two elements; clock() is the match time (ms) an event is noted at.
"use strict";
const PitchcraftAnnounce = (() => {
  const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)");

  function create(board, eventLine, clock) {
    let timer = 0;
    const events = [];
    const said = [];  // the match's announcements, word and line, for the page's hook

    function announce(word, line = "") {
      board.innerHTML = "";
      const b = document.createElement("b");
      b.textContent = word;
      board.append(b);
      if (line) {
        const s = document.createElement("span");
        s.textContent = line;
        board.append(s);
      }
      board.classList.remove("show", "gone");
      void board.offsetWidth;  // restarts the animation
      board.classList.add("show");
      // Without motion the word stands still for as long, then goes at once.
      clearTimeout(timer);
      if (reducedMotion.matches) timer = setTimeout(() => board.classList.add("gone"), 2200);
      said.push(line ? `${word} ${line}` : word);
    }

    function logEvent(text) {
      events.unshift(`${PitchcraftDraw.clockText(clock()).slice(0, 5)} ${text}`);
      events.length = Math.min(events.length, 4);
      eventLine.textContent = events.join("  \u00b7  ");
    }

    // A new match: no events, none announced, and the event line's text (a drill's aim).
    function clear(line = "") {
      events.length = 0;
      said.length = 0;
      eventLine.textContent = line;
    }

    return { announce, logEvent, clear, announcements: said };
  }

  return { create };
})();
