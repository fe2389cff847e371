#include <cmath>
#include <limits>

#include "ballplay/offside.h"
#include "common/geometry.h"
#include "support/pitch_fixture.h"

namespace {

// Centre spot (0, 0), goal lines at y = -40 and y = 40, touch lines at x = -25 and x = 25, goals
// 7 wide. A case lines up the few players it needs.
class PassingTest : public PitchTest {
protected:
  void SetUp() override {
    PitchTest::SetUp();
    setUpPitch({.goalWidth = 7.0f});
  }
};

// --- The receiver in a direction ----------------------------------------------------------

struct ConeCase {
  const char* name;
  Spot candidate;  // team 0's player 1; the search runs from (0, 0) towards +X
  int expected;
};

// 7 / |(7, 7.14142847)| is exactly 0.7 in single precision.
constexpr float kEdgeY = 7.14142847f;

class ConeTest : public PassingTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(ConeTest, TakesOnlyFieldPlayersStrictlyInsideTheCone) {
  const ConeCase& c = GetParam();
  // The goalkeeper stands straight ahead, better placed than anyone, and is never taken.
  lineUp({{10.0f, 0.0f}, c.candidate, {0.0f, 0.0f}}, {{0.0f, 39.0f}, {0.0f, 30.0f}, {5.0f, 30.0f}});
  possession(0, 2, Ball::AtHisFeet);
  ASSERT_EQ(7.0f / distance2D(0.0f, 0.0f, 7.0f, kEdgeY), 0.7f);
  EXPECT_EQ(game.team[0].playerInDirection(game, 0.0f, 0.0f, 3.0f, 0.0f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConeTest,
                         ::testing::Values(ConeCase{"AtCosine07", {7.0f, kEdgeY}, -1},
                                           ConeCase{"JustInside", {7.0f, 7.1f}, 1},
                                           ConeCase{"StraightAhead", {10.0f, 0.0f}, 1},
                                           ConeCase{"Behind", {-10.0f, 0.0f}, -1},
                                           ConeCase{"OnTheOrigin", {0.0f, 0.0f}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassingTest, ConeTakesTheBestScoreAndTheLowerIndexOnATie) {
  // Players 2 and 3 score alike and better than the farther player 1.
  lineUp({{0.0f, -39.0f}, {20.0f, 0.0f}, {10.0f, 1.0f}, {10.0f, -1.0f}},
         {{0.0f, 39.0f}, {0.0f, 30.0f}, {5.0f, 30.0f}, {-5.0f, 30.0f}});
  EXPECT_EQ(game.team[0].playerInDirection(game, 0.0f, 0.0f, 3.0f, 0.0f), 2);
}

TEST_F(PassingTest, ConeWithoutDirectionOrTeamMates) {
  lineUp({{0.0f, -39.0f}, {10.0f, 0.0f}}, {{0.0f, 39.0f}, {0.0f, 30.0f}});
  EXPECT_EQ(game.team[0].playerInDirection(game, 0.0f, 0.0f, 0.0f, 0.0f), -2);
  EXPECT_EQ(game.team[0].playerInDirection(game, 0.0f, 0.0f, 0.005f, 0.005f), -2);
  game.playersPerTeam = 1;
  EXPECT_EQ(game.team[0].playerInDirection(game, 0.0f, 0.0f, 3.0f, 0.0f), -1);
}

// --- Level or ahead, and offside ----------------------------------------------------------

struct LevelCase {
  const char* name;
  float fieldAngle;
  Spot point;
  bool expected;  // team 0's player 1 at (5, 10) is at least as near to the goal at (0, 40)
};

class LevelOrAheadTest : public PassingTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelOrAheadTest, MeasuresAlongTheLongAxisOnly) {
  const LevelCase& c = GetParam();
  lineUp({{0.0f, -39.0f}, {5.0f, 10.0f}}, {{0.0f, 39.0f}, {0.0f, 30.0f}});
  game.fieldAngle = c.fieldAngle;
  EXPECT_EQ(game.team[0].isLevelOrAhead(game, 1, c.point.x, c.point.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelOrAheadTest,
                         ::testing::Values(LevelCase{"Level", 0.0f, {5.0f, 10.0f}, true},
                                           LevelCase{"LevelElsewhereAcross", 0.0f, {-20.0f, 10.0f}, true},
                                           LevelCase{"PointNearerTheGoal", 0.0f, {5.0f, 10.5f}, false},
                                           LevelCase{"PointFartherFromTheGoal", 0.0f, {5.0f, 9.5f}, true},
                                           LevelCase{"Angle180", 180.0f, {5.0f, 10.5f}, false},
                                           LevelCase{"AngleMinus180", -180.0f, {5.0f, 10.5f}, false},
                                           // Any other angle measures along X, from the goal's x = 0.
                                           LevelCase{"OtherAngleLevelInX", 90.0f, {-5.0f, 39.0f}, true},
                                           LevelCase{"OtherAngleNearerInX", 90.0f, {4.0f, 10.0f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OffsideCase {
  const char* name;
  float passerY;
  float receiverY;
  uint8_t offsideRule;
  bool expected;
};

class OffsideTest : public PassingTest, public ::testing::WithParamInterface<OffsideCase> {};

TEST_P(OffsideTest, ReceiverAtOrBeyondTheLastFieldPlayer) {
  const OffsideCase& c = GetParam();
  // Team 0 attacks +Y. The line is team 1's field player 2 at y = 20; their goalkeeper, farther
  // up, does not count.
  lineUp({{0.0f, -39.0f}, {0.0f, c.passerY}, {5.0f, c.receiverY}, {-10.0f, -20.0f}},
         {{0.0f, 39.0f}, {-8.0f, 10.0f}, {8.0f, 20.0f}, {0.0f, 0.0f}});
  game.offsideRule = c.offsideRule;
  EXPECT_EQ(game.team[0].isOffside(game, 1, 2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffsideTest,
                         ::testing::Values(OffsideCase{"Beyond", 0.0f, 25.0f, 1, true},
                                           OffsideCase{"Level", 0.0f, 20.0f, 1, true},
                                           OffsideCase{"Behind", 0.0f, 19.5f, 1, false},
                                           OffsideCase{"PasserLevel", 20.0f, 25.0f, 1, false},
                                           OffsideCase{"PasserBeyond", 22.0f, 30.0f, 1, false},
                                           OffsideCase{"RuleOff", 0.0f, 25.0f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassingTest, OffsideTowardsTheGoalTheTeamAttacks) {
  // Team 1 attacks -Y: team 0's line is its field player nearest y = -40.
  lineUp({{0.0f, -39.0f}, {-5.0f, -20.0f}, {5.0f, -10.0f}}, {{0.0f, 39.0f}, {0.0f, 0.0f}, {3.0f, -25.0f}});
  EXPECT_TRUE(game.team[1].isOffside(game, 1, 2));
  player(1, 2).y = -19.0f;
  EXPECT_FALSE(game.team[1].isOffside(game, 1, 2));
}

// One judge asked about many passes, as the carrier's loops ask it, answers each as a judge of
// its own would: whether a passer stands beyond the line is his own, not the last passer's.
TEST_F(PassingTest, OneJudgeAnswersEveryPassAsAFreshOne) {
  // Team 1's line at y = 20; team 0's players 0, 1 and 3 stand behind it, 2 and 4 beyond it.
  lineUp({{0.0f, -39.0f}, {0.0f, 0.0f}, {5.0f, 25.0f}, {-10.0f, -20.0f}, {9.0f, 30.0f}},
         {{0.0f, 39.0f}, {-8.0f, 10.0f}, {8.0f, 20.0f}, {0.0f, 0.0f}, {3.0f, -5.0f}});
  OffsideJudge judge(game, game.team[0]);
  int offside = 0;
  for (int passer = -1; passer <= 5; ++passer) {
    for (int receiver = -1; receiver <= 5; ++receiver) {
      const bool expected = game.team[0].isOffside(game, passer, receiver);
      EXPECT_EQ(judge.isOffside(game, passer, receiver), expected) << "from " << passer << " to " << receiver;
      offside += expected ? 1 : 0;
    }
  }
  EXPECT_EQ(offside, 6) << "players 2 and 4 are offside for a pass of players 0, 1 and 3";
}

TEST_F(PassingTest, TwoPlayerTeamsAreNeverOffside) {
  lineUp({{0.0f, -39.0f}, {0.0f, 30.0f}}, {{0.0f, 39.0f}, {0.0f, 10.0f}});
  EXPECT_FALSE(game.team[0].isOffside(game, 0, 1));
}

// --- The human's pass ---------------------------------------------------------------------

// Team 0's player 2 holds the ball at (0, 0), facing +Y; player 3 stands 10 ahead of the ball,
// facing -X; player 1 made the last pass. Team 1's line is at y = 35.
class PassBallTest : public PassingTest {
protected:
  void SetUp() override {
    PassingTest::SetUp();
    lineUp({{0.0f, -39.0f}, {-20.0f, -30.0f}, {0.0f, -1.0f}, {0.0f, 10.0f}},
           {{0.0f, 39.0f}, {-20.0f, 30.0f}, {20.0f, 30.0f}, {0.0f, 35.0f}});
    player(0, 1).role = RolePassedBall;
    player(0, 3).heading = 90.0f;
    possession(0, 2, Ball::AtHisFeet);
  }
};

struct LeadCase {
  const char* name;
  Spot receiverTarget;
  Spot newTarget;  // the midpoint of the old target and the lead point ahead of the receiver
};

class PassLeadTest : public PassBallTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(PassLeadTest, LeadsTheReceiverAndOrdersTheKick) {
  const LeadCase& c = GetParam();
  player(0, 3).targetX = c.receiverTarget.x;
  player(0, 3).targetY = c.receiverTarget.y;
  ASSERT_EQ(game.ballX, 0.0f);
  ASSERT_EQ(game.ballY, 0.0f);

  game.team[0].passBall(game, 0.0f, 3.0f);

  EXPECT_FLOAT_EQ(player(0, 3).targetX, c.newTarget.x);
  EXPECT_FLOAT_EQ(player(0, 3).targetY, c.newTarget.y);
  EXPECT_FLOAT_EQ(game.kickX, c.newTarget.x * 1.8f);
  EXPECT_FLOAT_EQ(game.kickY, c.newTarget.y * 1.8f);
  EXPECT_EQ(game.kickZ, 2.0f);
  EXPECT_EQ(game.kickBall, 1);
  EXPECT_EQ(game.ballControlled, 0);
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(game.teamIdxWithBall, 0);
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(player(0, 1).role, RoleNoRole);
  EXPECT_EQ(player(0, 2).role, RolePassedBall);
  EXPECT_EQ(player(0, 3).role, RoleReceiveBall);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"Team:0 Pass from:2 to:3"});
}

// Lead = (distance to his target + 0.3) x distance to the ball x 0.08, along his heading (-X).
INSTANTIATE_TEST_SUITE_P(Cases, PassLeadTest,
                         ::testing::Values(
                             // Standing still 10 from the ball: lead 0.24, to (-0.24, 10).
                             LeadCase{"StillReceiver", {0.0f, 10.0f}, {-0.12f, 10.0f}},
                             // Running to (4, 10): lead 3.44, to (-3.44, 10).
                             LeadCase{"RunningReceiver", {4.0f, 10.0f}, {0.28f, 10.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassBallTest, OffsideHandsTheBallOverWithoutAKick) {
  player(0, 3).y = player(0, 3).targetY = 36.0f;
  game.team[0].passBall(game, 0.0f, 3.0f);
  EXPECT_EQ(game.state, StateOffside);
  EXPECT_EQ(game.playerIdxWithBall, 1);
  EXPECT_EQ(game.teamIdxWithBall, 0);  // the state machine hands over possession
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(game.kickX, 0.0f);
  EXPECT_EQ(game.kickY, 0.0f);
  EXPECT_EQ(game.kickZ, 0.0f);
  EXPECT_EQ(game.ballControlled, 1);
  EXPECT_EQ(player(0, 1).role, RolePassedBall);
  EXPECT_EQ(player(0, 2).role, RoleNoRole);
  EXPECT_EQ(player(0, 3).role, RoleNoRole);
  EXPECT_TRUE(logEntries().empty());
}

TEST_F(PassBallTest, NobodyInTheAimDirectionKicksIntoSpace) {
  game.team[0].passBall(game, 3.0f, -3.0f);
  EXPECT_EQ(game.kickX, 15.0f);
  EXPECT_EQ(game.kickY, -15.0f);
  EXPECT_EQ(game.kickZ, 2.0f);
  EXPECT_EQ(game.kickBall, 1);
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(game.ballControlled, 0);
  EXPECT_EQ(player(0, 1).role, RoleNoRole);
  EXPECT_EQ(player(0, 2).role, RolePassedBall);
  EXPECT_EQ(player(0, 3).role, RoleNoRole);
  EXPECT_TRUE(logEntries().empty());
}

TEST_F(PassingTest, AOnePlayerTeamKicksIntoSpace) {
  lineUp({{0.0f, 0.0f}}, {{0.0f, 39.0f}});
  possession(0, 0, Ball::AtHisFeet);
  game.team[0].passBall(game, 3.0f, 0.0f);
  EXPECT_EQ(game.kickX, 15.0f);
  EXPECT_EQ(game.kickY, 0.0f);
  EXPECT_EQ(game.kickZ, 2.0f);
  EXPECT_EQ(player(0, 0).role, RolePassedBall);
}

struct NoPassCase {
  const char* name;
  int32_t state;
  int32_t teamIdxWithBall;
  int32_t playerIdxWithBall;
  float aimX;
  const char* logged;  // "" = nothing
};

class NoPassTest : public PassBallTest, public ::testing::WithParamInterface<NoPassCase> {};

TEST_P(NoPassTest, ChangesNothing) {
  const NoPassCase& c = GetParam();
  game.state = c.state;
  game.teamIdxWithBall = c.teamIdxWithBall;
  game.playerIdxWithBall = c.playerIdxWithBall;
  const Game before = game;
  game.team[0].passBall(game, c.aimX, 0.0f);
  EXPECT_TRUE(unchangedApartFromLog(before));
  std::vector<std::string> expected;
  if (*c.logged) expected.push_back(c.logged);
  EXPECT_EQ(logEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPassTest,
                         ::testing::Values(NoPassCase{"NoAim", StateHasBall, 0, 2, 0.0f, ""},
                                           NoPassCase{"OtherTeamHasTheBall", StateHasBall, 1, 2, 3.0f, ""},
                                           NoPassCase{"NotInPossessionState", StateOutside, 0, 2, 3.0f, ""},
                                           NoPassCase{"BallFree", StateHasBall, 0, -1, 3.0f, ""},
                                           NoPassCase{"HolderNamesNoPlayer", StateHasBall, 0, 4, 3.0f,
                                                      "WARNING Team::passBall playerIdxWithBall=4 names no player"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
