/*
 * Checks how a match record is set up and how the goal tests read it. The set-up tests fill the
 * record with pitchcraftInit, then call game.init() and compare the fields, both team records and
 * the log with expected values. The order matters, because init() works from what pitchcraftInit
 * stored and from the ball position present at that moment. The remaining tests lay out a pitch
 * with setUpPitch, place the ball or a goalkeeper on and just beside each limit, and ask the team
 * whether it counts as in goal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "bridge/exports.h"
#include "log/log.h"
#include "support/pitch_fixture.h"

namespace {

// Every ordered comparison with NaN is false, so a position without a value must come out as not
// in goal and an angle without a value as rejected.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

class SetupTest : public PitchTest {};

TEST_F(SetupTest, InitWritesTheStartingValuesAndSetsBothTeamsUp) {
  // A non-zero pattern makes a field that init() fails to write show up, where a zeroed record
  // would hide it behind the many expected zeros.
  std::memset(&game, 0x5A, offsetof(Game, infoLevel));  // every field before the log thresholds
  game.logToConsole = 0;
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  pitchcraftInit(11, 2, 1, 10.0f, -20.0f, 1.5f, 0.0f, 40.0f, 24.0f);
  // The ball is placed between the two calls because init() copies its position into the ball
  // history, the estimate and the field players' first targets.
  game.ballX = 7.0f;
  game.ballY = -9.0f;

  ASSERT_EQ(game.init(), StepNormal);

  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(game.teamIdxWithBall, -1);
  EXPECT_EQ(game.kickX, 0.0f);
  EXPECT_EQ(game.kickY, 0.0f);
  EXPECT_EQ(game.kickZ, 0.0f);
  EXPECT_EQ(game.formationOnly, 0);
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(game.ballControlled, 0);
  EXPECT_EQ(game.ballHoldDistance, 1.0f);
  EXPECT_EQ(game.savedControlMode, 2);
  EXPECT_EQ(game.serveDistance, 16.0f);
  EXPECT_EQ(game.controlledActor, 1);
  EXPECT_EQ(game.offsideRule, 1);
  EXPECT_EQ(game.stepResetWord, 0);
  EXPECT_EQ(game.goals0, 0);
  EXPECT_EQ(game.goals1, 0);

  // The bounds are the centre (10, -20) plus and minus the last two arguments, 24 along x and 40
  // along y: 10 - 24 = -14, 10 + 24 = 34, -20 - 40 = -60 and -20 + 40 = 20.
  EXPECT_EQ(game.minX, -14.0f);
  EXPECT_EQ(game.maxX, 34.0f);
  EXPECT_EQ(game.minY, -60.0f);
  EXPECT_EQ(game.maxY, 20.0f);
  EXPECT_EQ(game.lastBallX, 7.0f);
  EXPECT_EQ(game.lastBallY, -9.0f);
  EXPECT_EQ(game.ballEstX, 7.0f);
  EXPECT_EQ(game.ballEstY, -9.0f);
  EXPECT_EQ(game.timer, 0);
  EXPECT_EQ(game.lastTime, 0);
  EXPECT_EQ(game.ballSpeed, 0.0f);
  EXPECT_EQ(game.stateTimeout, 0);
  EXPECT_EQ(game.ReachTargetTimeout, 0);

  struct Expected {
    float angle, goalY;
    uint32_t opponent;
  };
  // The teams face each other, 180 degrees apart. Angle 0 goes with the goal at minY and angle 180
  // with the goal at maxY.
  const Expected expected[kTeams] = {{0.0f, -60.0f, 2u}, {180.0f, 20.0f, 1u}};
  for (int t = 0; t < kTeams; ++t) {
    SCOPED_TRACE(t);
    const Team& team = game.team[t];
    EXPECT_EQ(team.teamIdx, t);
    EXPECT_EQ(team.angle, expected[t].angle);
    EXPECT_EQ(team.opponent, expected[t].opponent);
    EXPECT_EQ(team.goalX, 10.0f);
    EXPECT_EQ(team.goalY, expected[t].goalY);
    EXPECT_EQ(team.players[0].role, RoleGoalKeeper);
    // Nine tenths of the way from the centre spot to the goal.
    EXPECT_FLOAT_EQ(team.players[0].targetX, 10.0f);
    // The centre's y of -20 contributes one tenth, hence the -2. For team 0 this gives -54 - 2 =
    // -56, and for team 1 it gives 18 - 2 = 16.
    EXPECT_FLOAT_EQ(team.players[0].targetY, expected[t].goalY * 0.9f - 2.0f);
    EXPECT_EQ(team.players[1].targetX, 7.0f);
    EXPECT_EQ(team.players[1].targetY, -9.0f);
  }

  const std::vector<std::string> log = logEntries();
  // The first entry comes from pitchcraftInit and the second from init().
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "Game::init() called\n");
}

TEST_F(SetupTest, AnAngleOtherThanZeroStopsTheSetUpAtTheTeamThatRejectsIt) {
  struct Case {
    float fieldAngle;
    bool team0SetUp;
  };
  // Team 0 takes the field angle and team 1 the field angle plus 180, and a team accepts just 0 or
  // 180. With 180, team 0 passes and team 1 gets 360 and fails. With -180, team 0 already fails,
  // although team 1 would have come out at 0.
  const Case cases[] = {{180.0f, true}, {-180.0f, false}, {90.0f, false}, {kNaN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldAngle);
    logOpen(game);
    pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, c.fieldAngle, 40.0f, 25.0f);
    // These marker values are written after pitchcraftInit, so any of them still present after
    // init() shows that the failed set-up stopped before that field.
    game.minX = game.maxX = game.minY = game.maxY = 123.0f;
    game.timer = 4567;
    game.lastBallX = 8.0f;
    game.controlledActor = 9;
    for (Team& t : game.team) t.goalY = 77.0f;

    EXPECT_EQ(game.init(), StepSetupFailed);

    EXPECT_TRUE(logged("ERROR Game::init() failed:10\n"));
    EXPECT_EQ(game.controlledActor, 1);  // the values before the teams are written
    EXPECT_EQ(game.team[0].teamIdx, 0);  // a rejected team still carries index, angle and link
    EXPECT_EQ(game.team[0].opponent, 2u);
    EXPECT_EQ(game.team[0].goalY, c.team0SetUp ? 40.0f : 77.0f);  // 180 defends the high-Y goal
    EXPECT_EQ(game.team[1].goalY, 77.0f);
    // Team 1 is reached only when team 0 was accepted, so its fields are checked in that case
    // alone.
    if (c.team0SetUp) {
      EXPECT_EQ(game.team[1].angle, 360.0f);
      EXPECT_EQ(game.team[1].opponent, 1u);
    }
    EXPECT_EQ(game.minX, 123.0f);  // the bounds, ball history and clock keep their values
    EXPECT_EQ(game.maxY, 123.0f);
    EXPECT_EQ(game.timer, 4567);
    EXPECT_EQ(game.lastBallX, 8.0f);
  }
}

// The threshold silences the log entry only. The caller still learns of the failure from the
// return code.
TEST_F(SetupTest, AFailedSetUpIsNotReportedBelowErrorLevelOne) {
  game.errorLevel = 0;
  pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, 90.0f, 40.0f, 25.0f);
  EXPECT_EQ(game.init(), StepSetupFailed);
  for (const std::string& entry : logEntries()) EXPECT_EQ(entry.find("ERROR"), std::string::npos) << entry;
}

TEST_F(SetupTest, APlayerCountOutsideOneToElevenIsWarnedOnceAndClamped) {
  struct Case {
    int32_t playersPerTeam;
    int clamped;
    bool warned;
  };
  // The rows on the limits, 1 and 11, must pass without a warning. INT_MIN and INT_MAX show that
  // the clamping copes with the ends of the integer range.
  const Case cases[] = {{1, 1, false}, {11, 11, false},     {0, 1, true},      {12, 11, true},
                        {-5, 1, true}, {INT_MAX, 11, true}, {INT_MIN, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playersPerTeam);
    logOpen(game);
    pitchcraftInit(c.playersPerTeam, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
    ASSERT_EQ(game.init(), StepNormal);
    EXPECT_EQ(game.playerCount(), c.clamped);
    std::vector<std::string> warnings;
    for (const std::string& entry : logEntries()) {
      if (entry.starts_with("WARNING")) warnings.push_back(entry);
    }
    if (c.warned) {
      // The comparison covers the whole list, so a second warning fails the test as well. The text
      // names the count as the host gave it, next to the one used.
      EXPECT_EQ(warnings,
                std::vector<std::string>{"WARNING Game::init playersPerTeam=" + std::to_string(c.playersPerTeam) +
                                         " is outside 1 to 11; the teams play with " + std::to_string(c.clamped)});
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

TEST_F(SetupTest, TheBallIsInAGoalStrictlyBetweenLineNetAndPostsAndUpToTheCrossbar) {
  // With these sizes the ground lies at z = 1, the crossbar at 1 + 2.5 = 3.5, the posts at x = -3
  // and 3, team 0's line at y = -40 and the back of its net at y = -42.
  setUpPitch({.centreZ = 1.0f, .goalWidth = 6.0f, .goalHeight = 2.5f, .goalDepth = 2.0f});
  struct Case {
    const char* name;
    int team;
    float x, y, z;
    bool goal;
  };
  // This is the very next float behind the line, so the row fails if the test for crossing the
  // line has any tolerance.
  const float beyondLine0 = std::nextafter(-40.0f, -50.0f);
  const Case cases[] = {
      {"on the goal line", 0, 0.0f, -40.0f, 1.0f, false},
      {"just beyond the goal line", 0, 0.0f, beyondLine0, 1.0f, true},
      {"at the back of the net", 0, 0.0f, -42.0f, 1.0f, false},
      {"just in front of the net", 0, 0.0f, -41.99f, 1.0f, true},
      {"on the post at +x", 0, 3.0f, -41.0f, 1.0f, false},
      {"on the post at -x", 0, -3.0f, -41.0f, 1.0f, false},
      {"inside the post at +x", 0, 2.99f, -41.0f, 1.0f, true},
      {"inside the post at -x", 0, -2.99f, -41.0f, 1.0f, true},
      {"lying on the ground", 0, 0.0f, -41.0f, 1.0f, true},
      {"at the crossbar's height", 0, 0.0f, -41.0f, 3.5f, true},
      {"over the crossbar", 0, 0.0f, -41.0f, 3.51f, false},
      {"below the ground", 0, 0.0f, -41.0f, 0.99f, false},
      {"in the other team's goal", 0, 0.0f, 41.0f, 1.0f, false},
      {"at no position", 0, kNaN, -41.0f, 1.0f, false},
      {"at no height", 0, 0.0f, -41.0f, kNaN, false},
      {"team 1: beyond its line", 1, 0.0f, 41.0f, 1.0f, true},
      {"team 1: on its line", 1, 0.0f, 40.0f, 1.0f, false},
      {"team 1: at the back of its net", 1, 0.0f, 42.0f, 1.0f, false},
      {"team 1: inside a post", 1, 2.99f, 41.0f, 1.0f, true},
      {"team 1: inside the other post", 1, -2.99f, 41.0f, 1.0f, true},
      {"team 1: outside a post", 1, 3.01f, 41.0f, 1.0f, false},
      {"team 1: in the other goal", 1, 0.0f, -41.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.ballX = c.x;
    game.ballY = c.y;
    game.ballZ = c.z;
    // Line, net and posts are exclusive, while ground and crossbar are inclusive. Team 1's rows
    // repeat the checks with the direction of the goal reversed.
    EXPECT_EQ(game.team[c.team].isBallInGoal(game), c.goal);
  }
}

TEST_F(SetupTest, ABallHeldByTheTeamsOwnGoalkeeperIsNeverAGoalAgainstIt) {
  setUpPitch();
  // The ball lies 1 behind team 0's line and stays there, so only the state and the named holder
  // decide the result.
  game.ballX = 0.0f;
  game.ballY = -41.0f;
  game.ballZ = 0.5f;
  struct Case {
    int32_t state, teamWithBall, playerWithBall;
    bool goal;
  };
  // Player 0 is the goalkeeper. The exception needs all three together: a state in which the ball
  // is held, the team's own index and player 0.
  const Case cases[] = {
      {StateHasBall, 0, 0, false},        {StateGoalKeeperHasBall, 0, 0, false},
      {StateHasBall, 0, 1, true},         {StateHasBall, 1, 0, true},  // the other team's keeper
      {StateOutsideFindBall, 0, 0, true},                              // no team holds the ball in this state
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.state << " " << c.teamWithBall << " " << c.playerWithBall);
    game.state = c.state;
    game.teamIdxWithBall = c.teamWithBall;
    game.playerIdxWithBall = c.playerWithBall;
    EXPECT_EQ(game.team[0].isBallInGoal(game), c.goal);
  }
}

TEST_F(SetupTest, TheGoalkeeperIsInGoalUpToHalfTheGoalWidth) {
  setUpPitch({.goalWidth = 6.0f});
  struct Case {
    int team;
    float x, y;
    bool inGoal;
  };
  // Half of the width 6 is 3, and the limit itself still counts. From the goal at y = -40 a keeper
  // at y = -37 is in, and one a single float step nearer the centre is out. The same reach applies
  // sideways, where 3 is in and 3.01 is out.
  const Case cases[] = {
      {0, 0.0f, -40.0f, true},    {0, 3.0f, -40.0f, true},
      {0, 0.0f, -37.0f, true},    {0, 0.0f, std::nextafter(-37.0f, 0.0f), false},
      {0, -3.01f, -40.0f, false}, {0, kNaN, -40.0f, false},
      {1, 0.0f, 37.0f, true},     {1, 0.0f, 36.9f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.team << ": " << c.x << ", " << c.y);
    place(c.team, 0, c.x, c.y, Target::Kept);
    EXPECT_EQ(game.team[c.team].isGoalKeeperInGoal(game), c.inGoal);
  }
}
