// What each frame of a match on play.html tells the person: the kick-off, goals, balls out of
// play, offsides and the goalkeeper's ball as the library accounts for them (the module's
// restart()), with their sounds and the line of events, and the word of the restart under way.
// create({ words, announcer, keyBit, stateOf }): PitchcraftWords' bound words, a
// PitchcraftAnnounce, the key bits by name, and a frame's state by name.
"use strict";
const PitchcraftMatchNews = (() => {
  function create({ words, announcer, keyBit, stateOf }) {
    const { announce, logEvent } = announcer;
    let lastKick = null, restartWord = "Restart", kickedOff = false, lastRestart = null;

    // The frame f that the person's keys and kickPower played in match.
    function onFrame(match, f, kickPower, keys) {
      // The team in possession, or the one whose kick the ball has.
      const team = match.teamWithBall();
      if (f.k === 1) {
        PitchcraftSound.play("kick", keys & keyBit("KeyPass") ? kickPower : 0.3);
        lastKick = { team, t: f.t };
      }
      if (!kickedOff && stateOf(f) === "StateHasBall") {
        kickedOff = true;
        announce("Kick-off");
        PitchcraftSound.play("whistle");
      }
      // How play stopped, and whose ball it is next, as the library tells it.
      const restart = (lastRestart = match.restart());
      if (!restart) return;
      const restarting = restart.team;
      if (restart.kind === "goal") {
        const who = words.scorers(1 - restarting);  // the conceding side kicks off
        announce("Goal!", `${who}: ${f.g[0]}\u2013${f.g[1]}`);
        logEvent(`Goal! ${who}, ${f.g[0]}\u2013${f.g[1]}`);
        restartWord = "Restart after the goal";
        PitchcraftSound.play("whistle");
        PitchcraftSound.play("crowd");
      } else if (PitchcraftWords.restartWords[restart.kind]) {
        restartWord = PitchcraftWords.restartWords[restart.kind];
        announce(restartWord, words.possessive(restarting));
        logEvent(restartWord);
        PitchcraftSound.play("whistle");
      } else if (restart.kind === "offside") {
        announce("Offside", words.possessive(restarting));
        logEvent("Offside");
        PitchcraftSound.play("whistle");
      } else if (restart.kind === "goalkeeper") {
        // A save when the other side kicked the ball at him a moment ago.
        const keeper = restarting === 0 || restarting === 1 ? restarting : null;
        const saved = keeper !== null && lastKick && lastKick.team !== keeper && f.t - lastKick.t < 2500;
        restartWord = "Goalkeeper's ball";
        const whose = words.keeper(keeper);
        announce(saved ? "Saved!" : "Goalkeeper's ball", saved ? `by ${whose}` : whose ? `${whose} has it` : "");
        logEvent(saved ? "Saved by the goalkeeper" : "The goalkeeper has it");
      }
    }

    // A new match.
    function reset() {
      lastKick = null;
      restartWord = "Restart";
      kickedOff = false;
      lastRestart = null;
    }

    return {
      onFrame,
      reset,
      get restartWord() { return restartWord; },
      get restart() { return lastRestart; },  // the library's account of the last frame
    };
  }

  return { create };
})();
