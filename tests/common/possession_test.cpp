/*
 * Checks who has the ball and who may take it, by writing possession fields straight into the
 * fixture's shared game and then asking a team. The first test varies the match state and the team
 * index, and a team has the ball only when both fit. The second lays out a few players and a ball
 * and lets one team search for the player who gains control, with -1 for nobody. The cases of a
 * test reuse one game, so each overwrites the fields it varies before it asks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/pitch_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

class PossessionTest : public PitchTest {};

TEST_F(PossessionTest, ATeamHasTheBallOnlyInThePossessionStates) {
  setUpPitch();
  struct Case {
    const char* name;
    int32_t state;
    int32_t teamIdxWithBall;
    bool team0Has;
    bool team1Has;
  };
  // Three states count as possession: open play, a serve that is due and a goalkeeper holding the
  // ball. Even then the index must name the asking team, so -1 and 2 give the ball to neither. In
  // the other states a valid index changes nothing.
  const Case cases[] = {
      {"open play, team 0's ball", StateHasBall, 0, true, false},
      {"open play, team 1's ball", StateHasBall, 1, false, true},
      {"team 1's serve is due", StateMustServe, 1, false, true},
      {"team 0's goalkeeper holds it", StateGoalKeeperHasBall, 0, true, false},
      {"open play, no team named", StateHasBall, -1, false, false},
      {"open play, a team index beyond the teams", StateHasBall, 2, false, false},
      {"the serve not yet due", StateReadyForServe, 1, false, false},
      {"the ball out of play", StateOutside, 0, false, false},
      {"the ball being fetched", StateOutsideFindBall, 0, false, false},
      {"after a goal", StateMadeGoal, 1, false, false},
      {"placing after a goal", StateMadeGoalPositionPlayers, 0, false, false},
      {"offside", StateOffside, 1, false, false},
      {"kick-off positions", StateInitPositions, 0, false, false},
      {"the match is over", StateFinished, 0, false, false},
      {"a value that names no state", 4, 0, false, false},
      {"a negative state", -1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.state = c.state;
    game.teamIdxWithBall = c.teamIdxWithBall;
    EXPECT_EQ(game.team[0].hasBall(game), c.team0Has);
    EXPECT_EQ(game.team[1].hasBall(game), c.team1Has);
  }
}

// ---------------------------------------------------------------------------------------------
// Who gains control of the ball. Team 0's goal lies at the origin, team 1's at (0, 80).

namespace {

// One player to set up for a case; the position and heading have no defaults, so each entry spells
// them out.
struct Placed {
  int index;
  float x, y, heading;
  int32_t role = RoleNoRole;
};

// A case names only what differs from the defaults: team 0 searches, the ball lies at (0, 20) well
// away from both goals, and nobody is in possession. The designated initialisers must follow the
// order of the fields here, so a new field has to go where the existing cases still compile.
struct ControlCase {
  const char* name;
  std::vector<Placed> players;
  int expected;  // the index that gains control, or -1
  int team = 0;
  float ballX = 0.0f, ballY = 20.0f;
  bool skipGoalKeeper = false;
  int32_t state = StateInitPositions;
  int32_t teamIdxWithBall = -1;
  int32_t playerIdxWithBall = -1;
  int32_t playersPerTeam = 11;
};

}  // namespace

// The search first picks the nearest player and only then asks whether he faces the ball. If he
// does not, the answer is -1, even when a team-mate slightly farther off is in reach and facing
// it.
TEST_F(PossessionTest, TryControlBallGivesTheBallToTheNearestPlayerWithinReachWhoFacesIt) {
  setUpPitch({.centreY = 40.0f});
  // The q values below are worked out from a goal line at y = 0, so the test stops here if the
  // pitch lies elsewhere.
  ASSERT_EQ(game.team[0].goalY, 0.0f);
  // 3² + 3.1622777² is exactly 19 in single precision: q = 20, the first q with the plain reach.
  const float q20Y = 3.1622777f;
  // The reaches are squared distances, and q is the squared distance from the ball to the own goal
  // plus 1: two units out, 2² + 1 = 5. There 0.8² = 0.64 misses the field player's 0.6125 and
  // 0.78² = 0.6084 is inside it. The comparison is strict, so exactly 0.75 away (0.5625) fails. At
  // 0.755 the square is 0.570, which misses at q = 20 but succeeds at q = 19.99. The goalkeeper's
  // squared reach is 1.69 times the field player's, or 1.3 times in distance.
  const ControlCase cases[] = {
      // Two units from the own goal (q = 5) the reach is 0.6125, and 1.0351 for the goalkeeper.
      {.name = "keeper 1.0 from the ball near his goal",
       .players = {{0, 0.0f, 1.0f, 0.0f}},
       .expected = 0,
       .ballY = 2.0f},
      {.name = "field player 0.8 from the ball near the goal",
       .players = {{1, 0.0f, 1.2f, 0.0f}},
       .expected = -1,
       .ballY = 2.0f},
      {.name = "field player 0.78 from the ball near the goal",
       .players = {{1, 0.0f, 1.22f, 0.0f}},
       .expected = 1,
       .ballY = 2.0f},
      {.name = "field player 1.0 away gets no keeper's reach",
       .players = {{1, 0.0f, 1.0f, 0.0f}},
       .expected = -1,
       .ballY = 2.0f},
      {.name = "keeper left out of the search",
       .players = {{0, 0.0f, 1.0f, 0.0f}},
       .expected = -1,
       .ballY = 2.0f,
       .skipGoalKeeper = true},
      // Far from the goal the reach is 0.5625 (0.75²), and 0.9506 for the goalkeeper.
      {.name = "keeper 0.97 from the ball", .players = {{0, 0.0f, 19.03f, 0.0f}}, .expected = 0},
      {.name = "keeper 1.0 from the ball", .players = {{0, 0.0f, 19.0f, 0.0f}}, .expected = -1},
      {.name = "field player 0.74 from the ball", .players = {{1, 0.0f, 19.26f, 0.0f}}, .expected = 1},
      {.name = "field player exactly 0.75 from the ball", .players = {{1, 0.0f, 19.25f, 0.0f}}, .expected = -1},
      {.name = "q exactly 20 has the plain reach",
       .players = {{1, 3.0f, q20Y - 0.755f, 0.0f}},
       .expected = -1,
       .ballX = 3.0f,
       .ballY = q20Y},
      {.name = "q just below 20 has a little more",
       .players = {{1, 3.0f, 3.16f - 0.755f, 0.0f}},
       .expected = 1,
       .ballX = 3.0f,
       .ballY = 3.16f},
      {.name = "a tie keeps the lower index",
       .players = {{2, 0.5f, 20.0f, 90.0f}, {1, -0.5f, 20.0f, -90.0f}},
       .expected = 1},
      {.name = "a player level with the ball may control it", .players = {{1, 0.5f, 20.0f, 0.0f}}, .expected = 1},
      {.name = "the nearest player has the ball behind him",
       .players = {{1, 0.0f, 20.3f, 0.0f}, {2, 0.0f, 19.5f, 0.0f}},
       .expected = -1},
      {.name = "team 1's goalkeeper near his own goal",
       .players = {{0, 0.0f, 79.0f, 180.0f}},
       .expected = 0,
       .team = 1,
       .ballY = 78.0f},
      {.name = "team 1's field player with the ball behind",
       .players = {{1, 0.0f, 77.5f, 180.0f}},
       .expected = -1,
       .team = 1,
       .ballY = 78.0f},
      {.name = "a goalkeeper holds the ball",
       .players = {{1, 0.0f, 19.5f, 0.0f}},
       .expected = -1,
       .state = StateHasBall,
       .teamIdxWithBall = 1,
       .playerIdxWithBall = 0},
      {.name = "the team's own goalkeeper holds it",
       .players = {{0, 0.0f, 79.0f, 180.0f}},
       .expected = -1,
       .team = 1,
       .ballY = 78.0f,
       .state = StateHasBall,
       .teamIdxWithBall = 1,
       .playerIdxWithBall = 0},
      {.name = "the passer is passed over in possession",
       .players = {{1, 0.0f, 19.7f, 0.0f, RolePassedBall}, {2, 0.0f, 19.5f, 0.0f}},
       .expected = 2,
       .state = StateHasBall,
       .teamIdxWithBall = 0},
      {.name = "the passer counts without possession",
       .players = {{1, 0.0f, 19.7f, 0.0f, RolePassedBall}, {2, 0.0f, 19.5f, 0.0f}},
       .expected = 1,
       .state = StateHasBall,
       .teamIdxWithBall = 1},
      {.name = "a ball at no position", .players = {{1, 0.0f, 19.5f, 0.0f}}, .expected = -1, .ballX = kNaN},
      {.name = "a player at no position never wins",
       .players = {{1, kNaN, 19.9f, 0.0f}, {2, 0.0f, 19.5f, 0.0f}},
       .expected = 2},
      {.name = "a count below 1 searches the goalkeeper only",
       .players = {{1, 0.0f, 19.5f, 0.0f}},
       .expected = -1,
       .playersPerTeam = 0},
      {.name = "a count below 1 without the goalkeeper searches nobody",
       .players = {{1, 0.0f, 19.5f, 0.0f}},
       .expected = -1,
       .skipGoalKeeper = true,
       .playersPerTeam = -3},
      {.name = "a count above 11 searches eleven",
       .players = {{10, 0.0f, 19.5f, 0.0f}},
       .expected = 10,
       .playersPerTeam = 40},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    parkPlayers();
    // Roles are cleared in both teams because a passer from an earlier case would otherwise keep
    // RolePassedBall and could be skipped in a later search.
    for (Team& t : game.team) {
      for (Player& p : t.players) p.role = RoleNoRole;
    }
    // place hands back the player it positioned, so the role can be set in the same statement.
    // This has to come after the clearing loop, which would wipe it.
    for (const Placed& p : c.players) place(c.team, p.index, p.x, p.y, Target::Kept, p.heading).role = p.role;
    ballAt(c.ballX, c.ballY, BallHistory::Kept);
    game.state = c.state;
    game.teamIdxWithBall = c.teamIdxWithBall;
    game.playerIdxWithBall = c.playerIdxWithBall;
    // Counts outside 1 to 11 are written on purpose: the search must limit them itself, so 40
    // still reaches index 10 and 0 leaves just the goalkeeper.
    game.playersPerTeam = c.playersPerTeam;
    EXPECT_EQ(game.team[c.team].tryControlBall(game, c.skipGoalKeeper), c.expected);
  }
}
