// What play.html says, in a player's words: the states, the restarts, the sides and the result.
// create(setup) binds them to the match being set up or played: setup() gives { control (the
// control mode), two (two players), drill (its name, "" in a match), drillResult }.
"use strict";
const PitchcraftWords = (() => {
  // The match states, by their names in the record's list, as a player says them; during a
  // restart the page says which one it is.
  const stateWords = { StateInitGame: "Getting ready", StateInitPositions: "Getting ready", StateNoTeamHasBall: "Kick-off",
                       StateHasBall: "In play", StateFinished: "Full time", StateCancelled: "Stopped",
                       StateOffside: "Offside", StateMadeGoal: "Goal!", StateMadeGoal_PositionPlayers: "Goal!",
                       State_GoalKeeperHasBall: "Goalkeeper's ball" };
  const restartStates = new Set(["StateMustServe", "StateReadyForServe", "StateOutside", "StateOutsideFindBall"]);
  // A ball out of play as the library restarts it (PitchcraftEngine's restart()).
  const restartWords = { throwIn: "Throw-in", corner: "Corner" };
  const endRuleShort = ["of 8:00", "of 5:00", "of 3:00", "first to 8", "first to 5", "first to 3"];
  const controlNotes = {
    3: "You steer whoever of your side has the ball. Without the ball, Space switches to the team-mate you run toward.",
    4: "As the best one, and the switch may also pick the player a pass of yours is going to.",
    2: "You steer whoever of your side has the ball; without it you keep your player.",
    1: "You steer one player all match; the computer plays his team-mates, also when they have the ball.",
    0: "The computer plays both sides, and you watch.",
  };
  // The practice drills: what each asks, in one line, shown as it starts.
  const drillGoals = {
    shoot: "Shoot past the keeper: before he comes out, hold the kick aiming at a post (a diagonal)",
    pass: "Pass to the free man: tap the kick aiming at the team-mate with the dashed ring",
    press: "Press and win the ball: hold Press (X) and meet the red carrier from the front, not from behind",
  };

  function create(setup) {
    const names = () => {
      const s = setup();
      return s.control === 0 ? ["Blues", "Reds"] : s.two ? ["Player 1", "Player 2"] : ["You", "Computer"];
    };
    // "your ball", "the computer's ball"; "" for a side the record does not name.
    function possessive(team) {
      const s = setup();
      if (team !== 0 && team !== 1) return "";
      if (s.control === 0) return `${names()[team]}' ball`;
      if (s.two) return `${names()[team]}'s ball`;
      return team === 0 ? "your ball" : "the computer's ball";
    }
    function scorers(team) {
      const s = setup();
      return s.control === 0 ? `${names()[team]} score` : s.two ? `${names()[team]} scores`
        : team === 0 ? "You score" : "The computer scores";
    }
    // Whose goalkeeper has the ball, "" when the record does not say.
    function keeper(team) {
      if (team !== 0 && team !== 1) return "";
      return setup().control === 0 ? `the ${names()[team]}' goalkeeper`
        : team === 0 ? "your goalkeeper" : "the computer's goalkeeper";
    }
    function resultText(g) {
      const s = setup();
      const [a, b] = names();
      if (s.drill) return s.drillResult === "done" ? "Done!" : "Try again";
      if (g[0] === g[1]) return `A draw, ${g[0]}\u2013${g[1]}`;
      if (s.two || s.control === 0) return `${g[0] > g[1] ? a : b} won ${Math.max(...g)}\u2013${Math.min(...g)}`;
      return g[0] > g[1] ? `You won ${g[0]}\u2013${g[1]}` : `You lost ${g[0]}\u2013${g[1]}`;
    }
    // The header's word for a state (by its name); a restart says the word of the last one.
    const stateWord = (state, restartWord) => (restartStates.has(state) ? restartWord : stateWords[state] || "");
    return { names, possessive, scorers, keeper, resultText, stateWord };
  }

  return { create, restartWords, endRuleShort, controlNotes, drillGoals };
})();
