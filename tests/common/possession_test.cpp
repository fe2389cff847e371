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
  for (int32_t state = -1; state <= 16; ++state) {
    for (int32_t withBall : {-1, 0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "state " << state << " team with ball " << withBall);
      game.state = state;
      game.teamIdxWithBall = withBall;
      const bool possession = state == StateHasBall || state == StateMustServe || state == StateGoalKeeperHasBall;
      EXPECT_EQ(game.team[0].hasBall(game), possession && withBall == 0);
      EXPECT_EQ(game.team[1].hasBall(game), possession && withBall == 1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Who gains control of the ball. Team 0's goal lies at the origin, team 1's at (0, 80).

namespace {

struct Placed {
  int index;
  float x, y, heading;
  int32_t role = RoleNoRole;
};

struct ControlCase {
  const char* name;
  int team;
  float ballX, ballY;
  std::vector<Placed> players;
  int expected;
  bool skipGoalKeeper = false;
  int32_t state = StateInitPositions;
  int32_t teamIdxWithBall = -1;
  int32_t playerIdxWithBall = -1;
  int32_t playersPerTeam = 11;
};

}  // namespace

TEST_F(PossessionTest, TryControlBallGivesTheBallToTheNearestPlayerWithinReachWhoFacesIt) {
  setUpPitch({.centreY = 40.0f});
  ASSERT_EQ(game.team[0].goalY, 0.0f);
  // 3² + 3.1622777² is exactly 19 in single precision: q = 20, the first q with the plain reach.
  const float q20Y = 3.1622777f;
  const ControlCase cases[] = {
      // Two units from the own goal (q = 5) the reach is 0.6125, and 1.0351 for the goalkeeper.
      {"keeper 1.0 from the ball near his goal", 0, 0.0f, 2.0f, {{0, 0.0f, 1.0f, 0.0f}}, 0},
      {"field player 0.8 from the ball near the goal", 0, 0.0f, 2.0f, {{1, 0.0f, 1.2f, 0.0f}}, -1},
      {"field player 0.78 from the ball near the goal", 0, 0.0f, 2.0f, {{1, 0.0f, 1.22f, 0.0f}}, 1},
      {"field player 1.0 away gets no keeper's reach", 0, 0.0f, 2.0f, {{1, 0.0f, 1.0f, 0.0f}}, -1},
      {"keeper left out of the search", 0, 0.0f, 2.0f, {{0, 0.0f, 1.0f, 0.0f}}, -1, true},
      // Far from the goal the reach is 0.5625 (0.75²), and 0.9506 for the goalkeeper.
      {"keeper 0.97 from the ball", 0, 0.0f, 20.0f, {{0, 0.0f, 19.03f, 0.0f}}, 0},
      {"keeper 1.0 from the ball", 0, 0.0f, 20.0f, {{0, 0.0f, 19.0f, 0.0f}}, -1},
      {"field player 0.74 from the ball", 0, 0.0f, 20.0f, {{1, 0.0f, 19.26f, 0.0f}}, 1},
      {"field player exactly 0.75 from the ball", 0, 0.0f, 20.0f, {{1, 0.0f, 19.25f, 0.0f}}, -1},
      {"q exactly 20 has the plain reach", 0, 3.0f, q20Y, {{1, 3.0f, q20Y - 0.755f, 0.0f}}, -1},
      {"q just below 20 has a little more", 0, 3.0f, 3.16f, {{1, 3.0f, 3.16f - 0.755f, 0.0f}}, 1},
      {"a tie keeps the lower index", 0, 0.0f, 20.0f, {{2, 0.5f, 20.0f, 90.0f}, {1, -0.5f, 20.0f, -90.0f}}, 1},
      {"a player level with the ball may control it", 0, 0.0f, 20.0f, {{1, 0.5f, 20.0f, 0.0f}}, 1},
      {"the nearest player has the ball behind him",
       0,
       0.0f,
       20.0f,
       {{1, 0.0f, 20.3f, 0.0f}, {2, 0.0f, 19.5f, 0.0f}},
       -1},
      {"team 1's goalkeeper near his own goal", 1, 0.0f, 78.0f, {{0, 0.0f, 79.0f, 180.0f}}, 0},
      {"team 1's field player with the ball behind", 1, 0.0f, 78.0f, {{1, 0.0f, 77.5f, 180.0f}}, -1},
      {"a goalkeeper holds the ball", 0, 0.0f, 20.0f, {{1, 0.0f, 19.5f, 0.0f}}, -1, false, StateHasBall, 1, 0},
      {"the team's own goalkeeper holds it", 1, 0.0f, 78.0f, {{0, 0.0f, 79.0f, 180.0f}}, -1, false, StateHasBall, 1, 0},
      {"the passer is passed over in possession",
       0,
       0.0f,
       20.0f,
       {{1, 0.0f, 19.7f, 0.0f, RolePassedBall}, {2, 0.0f, 19.5f, 0.0f}},
       2,
       false,
       StateHasBall,
       0,
       -1},
      {"the passer counts without possession",
       0,
       0.0f,
       20.0f,
       {{1, 0.0f, 19.7f, 0.0f, RolePassedBall}, {2, 0.0f, 19.5f, 0.0f}},
       1,
       false,
       StateHasBall,
       1,
       -1},
      {"a ball at no position", 0, kNaN, 20.0f, {{1, 0.0f, 19.5f, 0.0f}}, -1},
      {"a player at no position never wins", 0, 0.0f, 20.0f, {{1, kNaN, 19.9f, 0.0f}, {2, 0.0f, 19.5f, 0.0f}}, 2},
      {"a count below 1 searches the goalkeeper only",
       0,
       0.0f,
       20.0f,
       {{1, 0.0f, 19.5f, 0.0f}},
       -1,
       false,
       StateInitPositions,
       -1,
       -1,
       0},
      {"a count below 1 without the goalkeeper searches nobody",
       0,
       0.0f,
       20.0f,
       {{1, 0.0f, 19.5f, 0.0f}},
       -1,
       true,
       StateInitPositions,
       -1,
       -1,
       -3},
      {"a count above 11 searches eleven",
       0,
       0.0f,
       20.0f,
       {{10, 0.0f, 19.5f, 0.0f}},
       10,
       false,
       StateInitPositions,
       -1,
       -1,
       40},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    parkPlayers();
    for (Team& t : game.team) {
      for (Player& p : t.players) p.role = RoleNoRole;
    }
    for (const Placed& p : c.players) place(c.team, p.index, p.x, p.y, Target::Kept, p.heading).role = p.role;
    ballAt(c.ballX, c.ballY, BallHistory::Kept);
    game.state = c.state;
    game.teamIdxWithBall = c.teamIdxWithBall;
    game.playerIdxWithBall = c.playerIdxWithBall;
    game.playersPerTeam = c.playersPerTeam;
    EXPECT_EQ(game.team[c.team].tryControlBall(game, c.skipGoalKeeper), c.expected);
  }
}
