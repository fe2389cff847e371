#include "ballplay/carrier.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "common/random.h"
#include "support/pitch_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Seed 12345 draws 7584 and then 19164; the first draw aims a shot at x = -0.5370952 x 0.45 x 7.
constexpr uint32_t kSeed = 12345;
constexpr int kFirstDraw = 7584;
constexpr int kSecondDraw = 19164;
constexpr float kAimX = -1.69184995f;

// Centre spot (0, 0), goal lines at y = -40 and y = 40, touch lines at x = -25 and x = 25, goals
// 7 wide. A case lines up the few players it needs.
class CarrierTest : public PitchTest {
protected:
  void SetUp() override {
    PitchTest::SetUp();
    setUpPitch({.goalWidth = 7.0f});
  }
};

// --- randomRange --------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  uint32_t seed;
  float lo;
  float hi;
  float expected;
};

class RandomRangeTest : public CarrierTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RandomRangeTest, MapsOneDrawOntoTheClosedRange) {
  const RangeCase& c = GetParam();
  seedRandom(game, c.seed);
  EXPECT_FLOAT_EQ(randomRange(game, c.lo, c.hi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomRangeTest,
                         ::testing::Values(RangeCase{"DrawZeroGivesLo", 2708534849u, -1.0f, 1.0f, -1.0f},
                                           RangeCase{"DrawMaxGivesHi", 4028364353u, -1.0f, 1.0f, 1.0f},
                                           RangeCase{"DrawMaxOtherRange", 4028364353u, 2.0f, 5.0f, 5.0f},
                                           RangeCase{"Draw7584", kSeed, -1.0f, 1.0f, -0.5370952f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- nearestFieldPlayerDistance -----------------------------------------------------------

struct NearestCase {
  const char* name;
  int players;
  Spot opponents[3];  // team 1's goalkeeper and field players 1, 2
  float expected;     // from (0, 0)
};

class NearestTest : public CarrierTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestTest, NearestFieldPlayerWithinAHundred) {
  const NearestCase& c = GetParam();
  lineUp({{0.0f, -39.0f}, {0.0f, -20.0f}, {5.0f, -20.0f}}, {c.opponents[0], c.opponents[1], c.opponents[2]});
  game.playersPerTeam = c.players;
  EXPECT_FLOAT_EQ(game.team[1].nearestFieldPlayerDistance(game, 0.0f, 0.0f), c.expected);
  const Float4 lanes = nearestFieldPlayerDistances(game, game.team[1], Float4{0.0f, 0.0f, 0.0f, 0.0f}, Float4{});
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(lanes[k], c.expected) << "lane " << k;
}

// The carrier's form for four spots at once against the search for one, on records of every
// size with players anywhere, some of them at no number or infinitely far.
TEST_F(CarrierTest, TheNearestDistanceOfEveryLaneIsTheSearchsFloat) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-120.0f, 120.0f);
  std::uniform_int_distribution<int> size(1, 11), kind(0, 19);
  const float odd[] = {kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  auto anywhere = [&] {
    const int k = kind(rng);
    return k < 3 ? odd[k] : coord(rng);
  };
  for (int record = 0; record < 500; ++record) {
    game.playersPerTeam = size(rng);
    for (Player& p : game.team[1].players) {
      p.x = anywhere();
      p.y = anywhere();
    }
    const Float4 x{coord(rng), coord(rng), coord(rng), coord(rng)}, y{coord(rng), coord(rng), coord(rng), coord(rng)};
    const Float4 lanes = nearestFieldPlayerDistances(game, game.team[1], x, y);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(std::bit_cast<uint32_t>(lanes[k]),
                std::bit_cast<uint32_t>(game.team[1].nearestFieldPlayerDistance(game, x[k], y[k])))
          << "record " << record << " at (" << x[k] << ", " << y[k] << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestTest,
    ::testing::Values(NearestCase{"GoalkeeperNeverCounts", 3, {{0.0f, 0.0f}, {3.0f, 4.0f}, {0.0f, 50.0f}}, 5.0f},
                      NearestCase{"NearestOfTwo", 3, {{50.0f, 50.0f}, {0.0f, -6.0f}, {3.0f, 4.0f}}, 5.0f},
                      NearestCase{"AllFarther", 3, {{0.0f, 0.0f}, {0.0f, 150.0f}, {150.0f, 0.0f}}, 100.0f},
                      NearestCase{"ExactlyAHundred", 3, {{0.0f, 0.0f}, {0.0f, 100.0f}, {100.0f, 0.0f}}, 100.0f},
                      NearestCase{"OnlyAGoalkeeper", 1, {{0.0f, 0.0f}, {3.0f, 4.0f}, {0.0f, 1.0f}}, 100.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- positionScore ------------------------------------------------------------------------

struct ScoreCase {
  const char* name;
  Spot opponent;        // team 1's player 1, where he stands
  Spot opponentTarget;  // and where he runs: he is predicted halfway
  Spot spot;
  bool checkBounds;
  float expected;
};

class PositionScoreTest : public CarrierTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(PositionScoreTest, ValuesASpot) {
  const ScoreCase& c = GetParam();
  // Team 0's player 2 holds the ball at (0, 0). Team 1's goalkeeper stands at (10, 39) and its
  // player 2 behind the ball at (-20, -30).
  lineUp({{0.0f, -39.0f}, {-10.0f, 0.0f}, {0.0f, -1.0f}}, {{10.0f, 39.0f}, c.opponent, {-20.0f, -30.0f}});
  player(1, 1).targetX = c.opponentTarget.x;
  player(1, 1).targetY = c.opponentTarget.y;
  possession(0, 2, Ball::AtHisFeet);
  float score = game.team[0].positionScore(game, c.spot.x, c.spot.y, c.checkBounds);
  EXPECT_NEAR(score, c.expected, 1e-5f * std::max(1.0f, c.expected));
}

// (1 - largest cosine) x (least squared distance + distance to own goal)
//   / (distance from the carrier + distance to the attacked goal + 1)
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionScoreTest,
    ::testing::Values(
        // Predicted at (3, 4): squared distance 45, cosine 0.8; 0.2 x (45 + 50) / (11 + 30 + 1).
        ScoreCase{"OpponentInTheWay", {1.0f, 2.0f}, {5.0f, 6.0f}, {0.0f, 10.0f}, true, 0.45238095f},
        // As far from the ball as the spot counts: cosine 0.8, 0.2 x (40 + 50) / 42.
        ScoreCase{"OpponentAsFarAsTheSpot", {6.0f, 8.0f}, {6.0f, 8.0f}, {0.0f, 10.0f}, true, 18.0f / 42.0f},
        ScoreCase{"OnTheTouchLine", {1.0f, 2.0f}, {5.0f, 6.0f}, {25.0f, 10.0f}, true, 1.2464668f},
        ScoreCase{"OffThePitch", {1.0f, 2.0f}, {5.0f, 6.0f}, {25.5f, 10.0f}, true, 0.0f},
        // Unchecked, behind the goal line: the goalkeeper's cosine 0.9687 is the largest.
        ScoreCase{"OffThePitchUnchecked", {1.0f, 2.0f}, {5.0f, 6.0f}, {0.0f, 41.0f}, false, 0.1317542f},
        // Undefined cosines count for nothing.
        ScoreCase{"OpponentPredictedAtTheBall", {-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 10.0f}, true, 150.0f / 42.0f},
        ScoreCase{"SpotAtTheBall", {1.0f, 2.0f}, {5.0f, 6.0f}, {0.0f, 0.0f}, true, 65.0f / 42.0f},
        ScoreCase{"SpotAndOpponentAtTheBall", {-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, true, 40.0f / 42.0f},
        // Nor does an opponent at no defined place: the goalkeeper's 941 is the least distance.
        ScoreCase{"OpponentNowhere", {kNaN, kNaN}, {kNaN, kNaN}, {0.0f, 10.0f}, true, 991.0f / 42.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- passBallOrShootGoal: the shot --------------------------------------------------------

// Team 0's player 2 holds the ball in front of team 1's goal; the shot's aim spread is drawn
// from kSeed. Team 1's goalkeeper stands aside, its field players far behind.
class ShotTest : public CarrierTest {
protected:
  void lineUpForShot(float carrierY) {
    lineUp({{0.0f, -39.0f}, {-10.0f, 0.0f}, {0.0f, carrierY}}, {{12.0f, 39.0f}, {-20.0f, -30.0f}, {20.0f, -30.0f}});
    possession(0, 2, Ball::AtHisFeet);
    seedRandom(game, kSeed);
  }
  static void expectShotFrom(float ballY) {
    EXPECT_FLOAT_EQ(game.kickX, kAimX * 2.0f);
    EXPECT_FLOAT_EQ(game.kickY, (40.0f - ballY) * 2.0f);
    EXPECT_EQ(game.kickZ, 2.0f);
    EXPECT_EQ(game.kickBall, 1);
    EXPECT_EQ(game.playerIdxWithBall, -1);
    EXPECT_EQ(player(0, 2).role, RolePassedBall);
    for (int i = 0; i < 3; ++i) EXPECT_NE(player(0, i).role, RoleReceiveBall) << i;
  }
};

TEST_F(ShotTest, ShootsOnlyStrictlyInsideTheZone) {
  lineUpForShot(19.0f);  // the ball at (0, 20): exactly half the field's length from the goal
  const Game before = game;
  EXPECT_FALSE(game.team[0].passBallOrShootGoal(game, 5.0f));
  EXPECT_TRUE(unchangedApartFromLog(before));
  EXPECT_EQ(nextRandom(game), kFirstDraw);  // outside the zone nothing is drawn

  lineUpForShot(19.5f);
  EXPECT_TRUE(game.team[0].passBallOrShootGoal(game, 5.0f));
  expectShotFrom(20.5f);
}

TEST_F(ShotTest, ShootsOnlyAboveTheScoreThreshold) {
  // Team 1's goalkeeper and player 2 stand where the aim point scores exactly 0.08.
  lineUp({{0.0f, -39.0f}, {-10.0f, 0.0f}, {0.0f, 22.0f}},
         {{1.66499281f, 39.0f}, {-20.0f, -30.0f}, {-2.69189763f, 40.0f}});
  possession(0, 2, Ball::AtHisFeet);
  ASSERT_EQ(game.team[0].positionScore(game, kAimX, 40.0f, false), 0.08f);

  seedRandom(game, kSeed);
  const Game before = game;
  EXPECT_FALSE(game.team[0].passBallOrShootGoal(game, 5.0f));
  EXPECT_TRUE(unchangedApartFromLog(before));
  EXPECT_EQ(nextRandom(game), kSecondDraw);  // one draw, though no shot was taken

  player(1, 2).x = player(1, 2).targetX = -3.0f;
  ASSERT_GT(game.team[0].positionScore(game, kAimX, 40.0f, false), 0.08f);
  seedRandom(game, kSeed);
  EXPECT_TRUE(game.team[0].passBallOrShootGoal(game, 5.0f));
  expectShotFrom(23.0f);
}

TEST_F(ShotTest, OtherOrientationsLogAndGoOnToThePass) {
  lineUpForShot(22.0f);
  game.fieldAngle = 90.0f;
  EXPECT_TRUE(game.team[0].passBallOrShootGoal(game, 0.0f));
  EXPECT_TRUE(logged("ERROR Team::passBallOrShootGoal not implemented code"));
  EXPECT_EQ(nextRandom(game), kFirstDraw);
  EXPECT_EQ(player(0, 1).role, RoleReceiveBall);
  EXPECT_EQ(game.kickBall, 1);
}

TEST_F(ShotTest, TwoPlayerTeamsShootButNeverPass) {
  lineUp({{0.0f, -39.0f}, {0.0f, 0.0f}}, {{12.0f, 39.0f}, {5.0f, 0.0f}});
  possession(0, 1, Ball::AtHisFeet);
  const Game before = game;
  EXPECT_FALSE(game.team[0].passBallOrShootGoal(game, 0.0f));
  EXPECT_TRUE(unchangedApartFromLog(before));

  lineUp({{0.0f, -39.0f}, {0.0f, 19.5f}}, {{12.0f, 39.0f}, {20.0f, -30.0f}});
  possession(0, 1, Ball::AtHisFeet);
  seedRandom(game, kSeed);
  EXPECT_TRUE(game.team[0].passBallOrShootGoal(game, 0.0f));
  EXPECT_FLOAT_EQ(game.kickX, kAimX * 2.0f);
  EXPECT_EQ(player(0, 1).role, RolePassedBall);
}

// --- passBallOrShootGoal: the pass --------------------------------------------------------

struct PressureCase {
  const char* name;
  float nearestOpponentDistance;
  bool passes;
};

class PressureTest : public CarrierTest, public ::testing::WithParamInterface<PressureCase> {};

TEST_P(PressureTest, PassesOnlyUnderPressure) {
  const PressureCase& c = GetParam();
  lineUp({{0.0f, -39.0f}, {-10.0f, 5.0f}, {0.0f, -1.0f}}, {{0.0f, 39.0f}, {-20.0f, 20.0f}, {20.0f, 20.0f}});
  possession(0, 2, Ball::AtHisFeet);
  const Game before = game;
  EXPECT_EQ(game.team[0].passBallOrShootGoal(game, c.nearestOpponentDistance), c.passes);
  if (c.passes) {
    EXPECT_EQ(player(0, 1).role, RoleReceiveBall);
    EXPECT_EQ(player(0, 2).role, RolePassedBall);
    EXPECT_EQ(game.kickBall, 1);
  } else {
    EXPECT_TRUE(unchangedApartFromLog(before));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PressureTest,
                         ::testing::Values(PressureCase{"Exactly15", 1.5f, false},
                                           PressureCase{"JustBelow15", std::nextafter(1.5f, 0.0f), true},
                                           PressureCase{"Serve", 0.0f, true}, PressureCase{"Undefined", kNaN, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReceiverCase {
  const char* name;
  Spot team0[5];  // goalkeeper and field players 1 to 4
  int carrier;
  int receiver;  // -1: the carrier kicks to himself, and nobody is to receive
};

class ReceiverTest : public CarrierTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(ReceiverTest, PassesToTheBestScoringOnsideTeamMate) {
  const ReceiverCase& c = GetParam();
  const Spot* t = c.team0;
  // Team 1's line is its player 1 at y = 20, far across; its player 2 marks (-5, 2).
  lineUp({t[0], t[1], t[2], t[3], t[4]},
         {{0.0f, 39.0f}, {-20.0f, 20.0f}, {-5.0f, 3.0f}, {15.0f, -20.0f}, {-15.0f, -20.0f}});
  possession(0, c.carrier, Ball::AtHisFeet);
  EXPECT_TRUE(game.team[0].passBallOrShootGoal(game, 0.0f));

  EXPECT_EQ(game.kickBall, 1);
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(player(0, c.carrier).role, RolePassedBall);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(player(0, i).role == RoleReceiveBall, i == c.receiver) << i;
  const Player& kickedTo = player(0, c.receiver < 0 ? c.carrier : c.receiver);
  EXPECT_FLOAT_EQ(game.kickX, (kickedTo.targetX - game.ballX) * 1.7f);
  EXPECT_FLOAT_EQ(game.kickY, (kickedTo.targetY - game.ballY) * 1.7f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverTest,
    ::testing::Values(
        // Player 1 would score best but is offside; player 3 is open, player 4 marked.
        ReceiverCase{
            "BestOnside", {{0.0f, -39.0f}, {20.0f, 25.0f}, {0.0f, -1.0f}, {10.0f, 10.0f}, {-5.0f, 2.0f}}, 2, 3},
        // Players 3 and 4 offside or off the pitch: player 1 receives, offside as he is.
        ReceiverCase{
            "FallBackToPlayer1", {{0.0f, -39.0f}, {20.0f, 25.0f}, {0.0f, -1.0f}, {10.0f, 22.0f}, {-26.0f, 2.0f}}, 2, 1},
        ReceiverCase{"FallBackToTheCarrierHimself",
                     {{0.0f, -39.0f}, {20.0f, 25.0f}, {-26.0f, 0.0f}, {26.0f, 10.0f}, {-5.0f, 41.0f}},
                     1,
                     -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarrierTest, ReceiverChoiceSkipsOnlyTheOffsideAndTheCarrier) {
  // The premises of the BestOnside case: player 1 would win, player 3 beats player 4.
  lineUp({{0.0f, -39.0f}, {20.0f, 25.0f}, {0.0f, -1.0f}, {10.0f, 10.0f}, {-5.0f, 2.0f}},
         {{0.0f, 39.0f}, {-20.0f, 20.0f}, {-5.0f, 3.0f}, {15.0f, -20.0f}, {-15.0f, -20.0f}});
  possession(0, 2, Ball::AtHisFeet);
  const Team& team = game.team[0];
  EXPECT_TRUE(team.isOffside(game, 2, 1));
  EXPECT_FALSE(team.isOffside(game, 2, 3));
  EXPECT_FALSE(team.isOffside(game, 2, 4));
  float s1 = team.positionScore(game, 20.0f, 25.0f, true);
  float s3 = team.positionScore(game, 10.0f, 10.0f, true);
  float s4 = team.positionScore(game, -5.0f, 2.0f, true);
  EXPECT_GT(s1, s3);
  EXPECT_GT(s3, s4);
  EXPECT_GT(s4, 0.0f);
}

struct NoPossessionCase {
  const char* name;
  int32_t state;
  int32_t teamIdxWithBall;
  int32_t playerIdxWithBall;
  const char* logged;  // "" = nothing
};

class NoPossessionTest : public CarrierTest, public ::testing::WithParamInterface<NoPossessionCase> {};

TEST_P(NoPossessionTest, ChangesNothing) {
  const NoPossessionCase& c = GetParam();
  // In the shot zone and under pressure: with the ball, the carrier would shoot or pass.
  lineUp({{0.0f, -39.0f}, {-10.0f, 20.0f}, {0.0f, 25.0f}}, {{12.0f, 39.0f}, {1.0f, 25.0f}, {20.0f, -30.0f}});
  possession(0, 2, Ball::AtHisFeet);
  game.state = c.state;
  game.teamIdxWithBall = c.teamIdxWithBall;
  game.playerIdxWithBall = c.playerIdxWithBall;
  seedRandom(game, kSeed);
  const Game before = game;
  EXPECT_FALSE(game.team[0].passBallOrShootGoal(game, 0.0f));
  EXPECT_TRUE(unchangedApartFromLog(before));
  EXPECT_EQ(nextRandom(game), kFirstDraw);
  std::vector<std::string> expected;
  if (*c.logged) expected.push_back(c.logged);
  EXPECT_EQ(logEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoPossessionTest,
    ::testing::Values(NoPossessionCase{"OtherTeamHasTheBall", StateHasBall, 1, 2,
                                       "ERROR Assertion failed:Team::passBall.. but hasBall() is false"},
                      NoPossessionCase{"NotInPossessionState", StateOutside, 0, 2,
                                       "ERROR Assertion failed:Team::passBall.. but hasBall() is false"},
                      NoPossessionCase{"BallFree", StateHasBall, 0, -1, ""},
                      NoPossessionCase{"HolderNamesNoPlayer", StateHasBall, 0, 5,
                                       "WARNING Team::passBallOrShootGoal playerIdxWithBall=5 names no player"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- updateTargetsWithBall ----------------------------------------------------------------

struct ChaseCase {
  const char* name;
  int32_t controlMode;
  int32_t controlledActor;
  int chaser;
};

class ReceiverChaseTest : public CarrierTest, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(ReceiverChaseTest, TheFirstReceiverRunsToTheFreeBall) {
  const ChaseCase& c = GetParam();
  lineUp({{0.0f, -39.0f}, {5.0f, 5.0f}, {10.0f, 10.0f}, {-10.0f, 10.0f}},
         {{0.0f, 39.0f}, {0.0f, 30.0f}, {5.0f, 30.0f}, {-5.0f, 30.0f}});
  player(0, 0).role = RoleReceiveBall;  // the goalkeeper is never sent
  player(0, 2).role = RoleReceiveBall;
  player(0, 3).role = RoleReceiveBall;
  game.state = StateHasBall;
  game.teamIdxWithBall = 0;
  game.playerIdxWithBall = -1;
  game.ballX = game.ballEstX = 0.0f;
  game.ballY = game.ballEstY = 20.0f;
  game.ballSpeed = 0.0f;  // a ball at rest is met where it lies
  game.controlMode = c.controlMode;
  game.controlledActor = c.controlledActor;
  const Game before = game;

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  for (int i = 0; i < 4; ++i) {
    const Player& was = before.team[0].players[i];
    EXPECT_EQ(player(0, i).targetX, i == c.chaser ? 0.0f : was.targetX) << i;
    EXPECT_EQ(player(0, i).targetY, i == c.chaser ? 20.0f : was.targetY) << i;
  }
  EXPECT_EQ(game.kickBall, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiverChaseTest,
                         ::testing::Values(ChaseCase{"Computer", 0, 1, 2}, ChaseCase{"PersonSteersPlayer1", 1, 1, 2},
                                           ChaseCase{"PersonSteersTheReceiver", 1, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DribbleCase {
  const char* name;
  Spot carrier;
  Spot carrierTarget;
  Spot opponent;  // team 1's only field player
  Spot expectedTarget;
};

class DribbleTest : public CarrierTest, public ::testing::WithParamInterface<DribbleCase> {};

TEST_P(DribbleTest, StepsOnlyWhenItCostsLessThanStanding) {
  const DribbleCase& c = GetParam();
  lineUp({{0.0f, -39.0f}, c.carrier}, {{0.0f, 39.0f}, c.opponent});
  player(0, 1).targetX = c.carrierTarget.x;
  player(0, 1).targetY = c.carrierTarget.y;
  possession(0, 1, Ball::AtHisFeet);
  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_NEAR(player(0, 1).targetX, c.expectedTarget.x, 1e-5f);
  EXPECT_NEAR(player(0, 1).targetY, c.expectedTarget.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DribbleTest,
    ::testing::Values(
        // An opponent straight ahead: the steps to either side cost exactly the same, and the
        // first of them in the order of directions (90 degrees, towards -X) is taken.
        DribbleCase{"TieKeepsTheEarlierDirection", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 4.5f}, {-3.0f, 0.0f}},
        // Running towards a target from which standing costs exactly as much as that step.
        DribbleCase{"NoCheaperThanStanding", {0.0f, 0.0f}, {0.0f, 3.78815961f}, {0.0f, 4.5f}, {0.0f, 0.0f}},
        DribbleCase{"JustCheaperThanStanding", {0.0f, 0.0f}, {0.0f, 3.78815937f}, {0.0f, 4.5f}, {-3.0f, 0.0f}},
        // Near the touch line: the step at 45 degrees stays on the pitch but the ball ahead of
        // him would not, so he goes straight on.
        DribbleCase{"TheBallMustStayOnThePitch", {-22.8f, 0.0f}, {-22.8f, 0.0f}, {-20.0f, 2.0f}, {-22.8f, 3.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AdvanceCase {
  const char* name;
  uint8_t offsideRule;
  int32_t controlMode;  // the person steers team-mate 2 when not 0
};

class AdvanceTest : public CarrierTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, CarrierStepsTowardsTheAttackPointAndTeamMatesFollow) {
  const uint8_t offsideRule = GetParam().offsideRule;
  // Team 0's player 1 holds the ball in the centre, nobody near. His team-mates stand level
  // (2), ahead onside (3), ahead offside (4), behind (5), and behind with a target off the
  // pitch (6). Team 1's line is its player 1 at y = 10. The person may steer team-mate 2.
  lineUp({{0.0f, -39.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}, {-10.0f, 8.0f}, {5.0f, 12.0f}, {-5.0f, -10.0f}, {24.0f, -20.0f}},
         {{0.0f, 39.0f},
          {-20.0f, 10.0f},
          {20.0f, 5.0f},
          {-15.0f, -35.0f},
          {15.0f, -35.0f},
          {0.0f, -36.0f},
          {5.0f, -30.0f}});
  player(0, 6).targetX = 26.0f;
  possession(0, 1, Ball::AtHisFeet);
  game.offsideRule = offsideRule;
  game.controlMode = GetParam().controlMode;
  game.controlledActor = 2;
  const Game before = game;

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);

  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(game.playerIdxWithBall, 1);
  // The step of 3.0 straight up the pitch: the attack point is (0, 32).
  EXPECT_FLOAT_EQ(player(0, 1).targetX, 0.0f);
  EXPECT_FLOAT_EQ(player(0, 1).targetY, 3.0f);
  // Team-mates level or ahead follow by 0.9 of the step, those behind by 0.3, along Y only.
  EXPECT_EQ(player(0, 2).targetX, 10.0f);
  EXPECT_FLOAT_EQ(player(0, 2).targetY, GetParam().controlMode ? 0.0f : 2.7f);
  EXPECT_FLOAT_EQ(player(0, 3).targetY, 10.7f);
  EXPECT_FLOAT_EQ(player(0, 4).targetY, offsideRule ? 12.0f : 14.7f);
  EXPECT_FLOAT_EQ(player(0, 5).targetY, -9.1f);
  EXPECT_EQ(player(0, 6).targetX, 26.0f);
  EXPECT_EQ(player(0, 6).targetY, -20.0f);
  EXPECT_EQ(player(0, 0).targetX, before.team[0].players[0].targetX);
  EXPECT_EQ(player(0, 0).targetY, before.team[0].players[0].targetY);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvanceTest,
                         ::testing::Values(AdvanceCase{"OffsideRuleOn", 1, 0}, AdvanceCase{"OffsideRuleOff", 0, 0},
                                           AdvanceCase{"PersonSteersTeamMate2", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarrierTest, EveryDirectionOffThePitchLeavesTheCarrierWhereHeIs) {
  // A pitch 4 by 4: wherever he steps, the ball would leave it.
  setUpPitch({.halfLength = 2.0f, .halfWidth = 2.0f, .goalWidth = 7.0f});
  lineUp({{0.0f, -1.9f}, {0.0f, -0.5f}, {1.0f, 0.0f}}, {{0.0f, 1.9f}, {2.0f, 2.0f}, {-2.0f, 2.0f}});
  player(0, 1).targetX = 1.0f;
  player(0, 1).targetY = 1.0f;
  player(0, 2).targetY = 1.5f;
  possession(0, 1, Ball::AtHisFeet);

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(player(0, 1).targetX, 0.0f);
  EXPECT_EQ(player(0, 1).targetY, -0.5f);
  EXPECT_EQ(player(0, 2).targetY, 0.0f);  // a step of 0 brings his target to his own y
}

TEST_F(CarrierTest, APersonsCarrierIsFollowedButNotOverruled) {
  // In the shot zone with an opponent at his side: the computer would shoot or pass.
  lineUp({{0.0f, -39.0f}, {0.0f, 22.0f}, {10.0f, 22.0f}, {-10.0f, 10.0f}},
         {{0.0f, 39.0f}, {1.0f, 22.5f}, {-20.0f, 30.0f}, {20.0f, 30.0f}});
  player(0, 1).targetX = 3.0f;  // where the person steers him
  player(0, 1).targetY = 25.0f;
  possession(0, 1, Ball::AtHisFeet);
  game.controlMode = 1;
  game.controlledActor = 1;
  seedRandom(game, kSeed);

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(game.playerIdxWithBall, 1);
  EXPECT_EQ(nextRandom(game), kFirstDraw);
  EXPECT_EQ(player(0, 1).targetX, 3.0f);
  EXPECT_EQ(player(0, 1).targetY, 25.0f);
  EXPECT_FLOAT_EQ(player(0, 2).targetY, 24.7f);
  EXPECT_FLOAT_EQ(player(0, 3).targetY, 10.9f);
}

TEST_F(CarrierTest, AGoalkeepersStepMovesOnlyHisTeamMates) {
  lineUp({{0.0f, -39.0f}, {-10.0f, -20.0f}, {10.0f, 0.0f}}, {{0.0f, 39.0f}, {-20.0f, 20.0f}, {20.0f, 20.0f}});
  possession(0, 0, Ball::AtHisFeet);

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_EQ(game.kickBall, 0);
  EXPECT_EQ(player(0, 0).targetX, 0.0f);
  EXPECT_EQ(player(0, 0).targetY, -39.0f);
  EXPECT_FLOAT_EQ(player(0, 1).targetY, -17.3f);
  EXPECT_FLOAT_EQ(player(0, 2).targetY, 2.7f);
}

TEST_F(CarrierTest, UnderPressureTheCarrierPassesAndNobodyElseMoves) {
  lineUp({{0.0f, -39.0f}, {0.0f, 0.0f}, {10.0f, 5.0f}}, {{0.0f, 39.0f}, {1.0f, 0.5f}, {-20.0f, 20.0f}});
  possession(0, 1, Ball::AtHisFeet);

  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_EQ(game.kickBall, 1);
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(player(0, 1).role, RolePassedBall);
  EXPECT_EQ(player(0, 2).role, RoleReceiveBall);
  EXPECT_FLOAT_EQ(game.kickX, (player(0, 2).targetX - game.ballX) * 1.7f);
  EXPECT_FLOAT_EQ(game.kickY, (player(0, 2).targetY - game.ballY) * 1.7f);
  EXPECT_EQ(player(0, 1).targetX, 0.0f);  // no step after a kick
  EXPECT_EQ(player(0, 1).targetY, 0.0f);
}

TEST_F(CarrierTest, AHolderIndexThatNamesNoPlayerChangesNothing) {
  lineUp({{0.0f, -39.0f}, {0.0f, 0.0f}, {10.0f, 5.0f}}, {{0.0f, 39.0f}, {1.0f, 0.5f}, {-20.0f, 20.0f}});
  possession(0, 1, Ball::AtHisFeet);
  game.playerIdxWithBall = 7;
  const Game before = game;
  EXPECT_EQ(game.team[0].updateTargetsWithBall(game), 0);
  EXPECT_TRUE(unchangedApartFromLog(before));
  EXPECT_EQ(logEntries(),
            std::vector<std::string>{"WARNING Team::updateTargetsWithBall playerIdxWithBall=7 names no player"});
}

}  // namespace
