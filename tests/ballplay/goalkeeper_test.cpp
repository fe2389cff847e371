/*
 * Checks how a goalkeeper gets his target point, from the geometry helpers up to moveGoalKeeper,
 * which picks between going for an opponent's ball, meeting a free ball on its path and standing
 * at the guard point. The tests are mostly tables: a loop writes ball, possession and players into
 * the shared game record, makes one call and reads back targetX, targetY and often rotateToTarget.
 * The record carries over from row to row, so a row has to reset whatever the previous one could
 * have left behind. An old target of 555, far off the pitch, tells a target that was written from
 * one that was left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ballplay/intercept.h"
#include "log/log.h"
#include "support/pitch_fixture.h"

namespace {

// Stands for a position, direction or angle without a value. Comparisons with it are false, so a
// range check written the wrong way round would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// The default pitch: team 0's goal at (0, -40), team 1's at (0, 40), goals 6 wide, touch
// lines 25 from the centre.
class GoalkeeperTest : public PitchTest {
protected:
  void SetUp() override {
    PitchTest::SetUp();
    setUpPitch();
  }
  // Index 0 is the goalkeeper in either team.
  Player& keeper(int team) { return player(team, 0); }
  // A free ball that was kicked with (vx, vy) and has not been held since.
  void kickedBall(float x, float y, float vx, float vy) {
    possession(1, -1);
    ballAt(x, y, BallHistory::Kept);
    // The last position equals the present one, so the ball's own movement is zero and a reaction
    // can only come from the kick vector.
    game.lastBallX = x;
    game.lastBallY = y;
    game.ballControlled = 0;
    game.kickBall = 1;
    game.kickX = vx;
    game.kickY = vy;
  }
  void setTarget(Player& p, float x, float y) {
    p.targetX = x;
    p.targetY = y;
  }
};

TEST_F(GoalkeeperTest, CrossingOffsetIsWhereThePathMeetsTheLine) {
  struct Case {
    float ax, ay, px, py, dx, dy, expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f, 10.0f, 2.0f, -4.0f, 6.0f},
      {0.0f, 0.0f, -1.0f, 10.0f, -2.0f, -4.0f, -6.0f},
      {5.0f, -40.0f, 6.0f, -30.0f, 2.0f, -4.0f, 6.0f},
      {0.0f, 0.0f, 3.0f, 10.0f, 0.0f, -4.0f, 3.0f - 0.0025f},      // 0 counts as -0.001
      {0.0f, 0.0f, 3.0f, 10.0f, 0.0005f, -4.0f, 3.0f + 0.0025f},   // a small dx becomes 0.001
      {0.0f, 0.0f, 3.0f, 10.0f, -0.0005f, -4.0f, 3.0f - 0.0025f},  // or -0.001
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.px << ", " << c.py << " along " << c.dx << ", " << c.dy);
    EXPECT_FLOAT_EQ(crossingOffsetX(c.ax, c.ay, c.px, c.py, c.dx, c.dy), c.expected);
  }
  EXPECT_FALSE(std::isfinite(crossingOffsetX(0.0f, 0.0f, 1.0f, 10.0f, 2.0f, 0.0f)));  // parallel: no crossing
}

// The result 0 has two meanings: nobody was found, or the goalkeeper is the nearest when he is
// searched too. The limit is strict, so a player exactly 100 away is not found. In the tie row the
// three players are all 5 from the ball.
TEST_F(GoalkeeperTest, ClosestPlayerToBallIsTheNearestWithinOneHundred) {
  struct Placed {
    int index;
    float x, y;
  };
  struct Case {
    const char* name;
    std::vector<Placed> players;
    bool skipGoalKeeper;
    int expected;
    // Comes last with a default, so that a row names it only when the count itself is tested.
    int32_t playersPerTeam = 11;
  };
  // The ball lies at (0, 0).
  const Case cases[] = {
      {"the goalkeeper alone, left out", {{0, 1.0f, 0.0f}}, true, 0, 1},
      {"everyone farther than 100", {{3, 100.5f, 0.0f}}, true, 0},
      {"exactly 100 away", {{3, 0.0f, -100.0f}}, true, 0},
      {"just within 100", {{3, 0.0f, -99.99f}}, true, 3},
      {"a tie keeps the lower index", {{5, 3.0f, 4.0f}, {2, -4.0f, 3.0f}, {7, 0.0f, 5.0f}}, true, 2},
      {"the goalkeeper searched", {{0, 1.0f, 0.0f}, {4, 2.0f, 0.0f}}, false, 0},
      {"the goalkeeper left out", {{0, 1.0f, 0.0f}, {4, 2.0f, 0.0f}}, true, 4},
      {"a player at no position never wins", {{1, kNaN, 0.0f}, {6, 2.0f, 0.0f}}, true, 6},
      {"a count above 11 searches eleven", {{10, 2.0f, 0.0f}}, true, 10, 50},
      {"a count below 1 leaves nobody to search", {{1, 2.0f, 0.0f}}, true, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Players placed for the previous row must be out of reach, or one of them could be the
    // nearest here.
    parkPlayers();
    for (const Placed& p : c.players) place(0, p.index, p.x, p.y, Target::Kept);
    ballAt(0.0f, 0.0f, BallHistory::Kept);
    game.playersPerTeam = c.playersPerTeam;
    EXPECT_EQ(game.team[0].closestPlayerToBall(game, c.skipGoalKeeper), c.expected);
  }
}

// The lead is speed / 4.5 x factor x distance, halved and limited to the distance unless the
// player chases. With speed 30 at distance 10 that is 6.67 x 0.8 x 10 = 53.3 for a chaser; half of
// it, 26.7, is cut to 10, giving x = 20. The factor drops from 0.8 to 0.2 at a distance of 1.5 or
// less.
TEST_F(GoalkeeperTest, InterceptTargetLeadsTheBallByItsSpeedAndThePlayersDistance) {
  struct Case {
    const char* name;
    float ballEstX, speed, playerY;
    bool chase;
    float targetX;
  };
  // The ball lies at (10, 20) and has been moving toward +x; the player stands at (10, playerY).
  const Case cases[] = {
      {"9.0 / 4.5 x 0.8 x 10 x 0.5", 9.0f, 9.0f, 30.0f, false, 18.0f},
      {"a halved lead of 26.7 is limited to the distance", 9.0f, 30.0f, 30.0f, false, 20.0f},
      {"a chaser takes the full lead", 9.0f, 30.0f, 30.0f, true, 10.0f + 53.3333359f},
      {"exactly 1.5 away the factor is 0.2", 9.0f, 9.0f, 21.5f, false, 10.3f},
      {"1.51 away the factor is 0.8", 9.0f, 9.0f, 21.51f, false, 11.208f},
      {"a ball at rest: u = m / 0.001", 10.00048828125f, 9.0f, 30.0f, false, 10.0f - 0.48828125f * 8.0f},
      {"no speed: the ball itself", 9.0f, 0.0f, 30.0f, true, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ballAt(10.0f, 20.0f, BallHistory::Kept);
    // The direction runs from this point to the ball: 10 - 9 gives +x. In the row at rest the
    // difference is about -0.00049; divided by the minimum length 0.001 it stays a vector of
    // length 0.488, so the lead of 8 shrinks to 3.9 instead of jumping to full size.
    game.ballEstX = c.ballEstX;
    game.ballEstY = 20.0f;
    game.ballSpeed = c.speed;
    Player& p = place(0, 3, 10.0f, c.playerY, Target::Kept);
    setInterceptTarget(game, p, c.chase);
    EXPECT_NEAR(p.targetX, c.targetX, 2e-4f);
    EXPECT_EQ(p.targetY, 20.0f);
  }
}

// The target is the goal centre moved 2 toward the middle of the pitch, so the sign changes with
// the team: -40 + 2 and 40 - 2. The ball's x of 20 must not shift it sideways.
TEST_F(GoalkeeperTest, AGoalkeeperWhoHoldsTheBallStandsTwoIntoThePitch) {
  for (int t = 0; t < kTeams; ++t) {
    SCOPED_TRACE(t);
    possession(t, 0, Ball::Stays, StateGoalKeeperHasBall);
    ballAt(20.0f, 0.0f, BallHistory::Kept);  // wherever the ball is
    place(t, 0, 0.0f, 0.0f, Target::Kept);
    game.team[t].guardGoal(game, 2.0f);
    EXPECT_EQ(keeper(t).targetX, 0.0f);
    EXPECT_EQ(keeper(t).targetY, t == 0 ? -38.0f : 38.0f);
  }
}

TEST_F(GoalkeeperTest, TheGuardPointShiftsTowardTheBallsSide) {
  struct Case {
    const char* name;
    int team;
    float ballX, ballY, keeperX, keeperY;
    float targetX, targetY;
  };
  const float kOld = 555.0f;  // the target before: kept inside the dead band
  const Case cases[] = {
      {"straight in front", 0, 0.0f, 0.0f, 0.0f, -40.0f, 0.0f, -37.4f},
      {"team 1 straight in front", 1, 0.0f, 0.0f, 0.0f, 40.0f, 0.0f, 37.4f},
      {"far to the side", 0, 25.0f, -39.0f, 0.0f, -40.0f, 2.6978426f, -39.3984032f},
      {"within 0.3 of the guard point", 0, 0.0f, 0.0f, 0.29f, -37.4f, kOld, kOld},
      {"0.31 from the guard point", 0, 0.0f, 0.0f, 0.0f, -37.09f, 0.0f, -37.4f},
      {"the ball on the goal centre", 0, 0.0f, -40.0f, 5.0f, -30.0f, kOld, kOld},
      {"the ball at no position", 0, kNaN, 0.0f, 5.0f, -30.0f, kOld, kOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An opponent holds the ball, so the rule for a goalkeeper in possession does not apply.
    possession(1 - c.team, 4);
    ballAt(c.ballX, c.ballY, BallHistory::Kept);
    Player& k = place(c.team, 0, c.keeperX, c.keeperY);
    // Follows place, which is not told here to keep the target.
    setTarget(k, kOld, kOld);
    k.rotateToTarget = 0;
    game.team[c.team].guardGoal(game, 2.0f);
    EXPECT_NEAR(k.targetX, c.targetX, 1e-5f);
    EXPECT_NEAR(k.targetY, c.targetY, 1e-5f);
    EXPECT_EQ(k.rotateToTarget, 0);
  }
}

TEST_F(GoalkeeperTest, TheGoalkeeperIsMovedOnlyOnAPitchAlongY) {
  struct Case {
    float angle;
    bool moved;
  };
  const Case cases[] = {{0.0f, true}, {180.0f, true}, {-180.0f, true}, {90.0f, false}, {kNaN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // The count below is per row, so the log starts afresh each time.
    logOpen(game);
    game.fieldAngle = c.angle;
    possession(0, 3);
    ballAt(0.0f, 0.0f, BallHistory::Kept);
    setTarget(keeper(0), 555.0f, 555.0f);
    game.team[0].moveGoalKeeper(game);
    EXPECT_EQ(keeper(0).targetX != 555.0f, c.moved);
    // A repeat of the entry is not written again: count the entries handed to the log.
    EXPECT_EQ(game.logCounter, c.moved ? 0 : 1);
    if (c.angle == 90.0f) {
      EXPECT_TRUE(logged("ERROR Team::moveGoalKeeper() not implemented code."));
    }
  }
  // The angle is still the NaN of the last row, which was logged a moment ago; at level 0 the same
  // call must add no entry.
  game.errorLevel = 0;
  logOpen(game);
  game.team[0].moveGoalKeeper(game);
  EXPECT_EQ(game.logCounter, 0);
}

// He leaves the guard point when an opponent holds the ball in open play, no team-mate is nearer
// to it and it is less than 25 from the goal. A ball at y = -15 is exactly 25 from the line at -40
// and does not count; -15.01 does.
TEST_F(GoalkeeperTest, TheGoalkeeperGoesForABallAnOpponentHoldsNearHisGoal) {
  struct Case {
    const char* name;
    int32_t state, teamWithBall;
    float ballY;
    bool teammateNearer;
    bool intercepts;
  };
  const Case cases[] = {
      {"in open play", StateHasBall, 1, -30.0f, false, true},
      {"at a serve", StateMustServe, 1, -30.0f, false, false},
      {"while a goalkeeper holds it", StateGoalKeeperHasBall, 1, -30.0f, false, false},
      {"with a team-mate nearer", StateHasBall, 1, -30.0f, true, false},
      {"held by his own team", StateHasBall, 0, -30.0f, false, false},
      {"exactly fieldHalfWidth from the goal", StateHasBall, 1, -15.0f, false, false},
      {"just inside fieldHalfWidth", StateHasBall, 1, -15.01f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away the nearer team-mate of an earlier row, who would keep the goalkeeper at home.
    parkPlayers();
    possession(c.teamWithBall, 3, Ball::Stays, c.state);
    ballAt(0.0f, c.ballY, BallHistory::Kept);
    game.ballEstX = 0.0f;
    game.ballEstY = c.ballY + 1.0f;  // moving toward the goal
    game.ballSpeed = 9.0f;
    Player& k = place(0, 0, 0.0f, -38.0f, Target::Kept);
    k.rotateToTarget = 0;
    if (c.teammateNearer) place(0, 2, 0.0f, c.ballY - 1.0f, Target::Kept);
    game.team[0].moveGoalKeeper(game);
    if (c.intercepts) {
      const float d = c.ballY + 38.0f;  // the goalkeeper's distance to the ball
      // For the ball at -30, d is 8 and the lead 2 x 0.8 x 8 x 0.5 = 6.4, so the target is y =
      // -36.4. The factor is 0.8 because d is above 1.5 in the rows that get here.
      const float lead = std::min(9.0f / 4.5f * 0.8f * d * 0.5f, d);
      EXPECT_NEAR(k.targetY, c.ballY - lead, 1e-4f);
      EXPECT_EQ(k.targetX, 0.0f);
    } else {
      // The guard point 2.6 out, the ball straight in front.
      EXPECT_EQ(k.targetX, 0.0f);
      EXPECT_FLOAT_EQ(k.targetY, -37.4f);
    }
    EXPECT_EQ(k.rotateToTarget, 0);
  }
}

// He reacts when the path crosses the goal line less than 3 from the centre. From (1, -36) along
// (0.99, -2) it gets there after 2 steps at x = 2.98, inside the post, and he meets it after 1
// step at 1.99; with vx = 1 it arrives at exactly 3 and is left. At 1.01 from the line the ball is
// already past y = -38, so the step count is negative and the tiny x offset changes sign.
TEST_F(GoalkeeperTest, AFreeBallOnItsWayIntoTheGoalMouthIsMetOnItsPath) {
  struct Case {
    const char* name;
    int team;
    float ballX, ballY, vx, vy;
    bool reacts;
    float targetX, targetY;  // when he reacts
  };
  const Case cases[] = {
      {"a shot from 10 out: met 2.0 in front of the line", 0, 0.0f, -30.0f, 0.0f, -5.0f, true, -0.0016f, -38.0f},
      {"1.0 from the line: met on the line", 0, 0.0f, -39.0f, 0.0f, -5.0f, true, -0.0002f, -40.0f},
      {"1.01 from the line: met in front of it", 0, 0.0f, -38.99f, 0.0f, -5.0f, true, 0.000198f, -38.0f},
      {"just inside the post", 0, 1.0f, -36.0f, 0.99f, -2.0f, true, 1.0f + 0.99f, -38.0f},
      {"exactly at the post", 0, 1.0f, -36.0f, 1.0f, -2.0f, false, 0.0f, 0.0f},
      {"wide of the goal", 0, 10.0f, -30.0f, 0.0f, -5.0f, false, 0.0f, 0.0f},
      {"moving away", 0, 0.0f, -30.0f, 0.0f, 5.0f, false, 0.0f, 0.0f},
      {"parallel to the goal line", 0, -5.0f, -39.5f, 5.0f, 0.0f, false, 0.0f, 0.0f},
      // 0.0599999949² + 0.08² is exactly 0.01 in single precision; the path runs into the mouth.
      {"a direction of length 0.1", 0, -7.5f, -30.0f, 0.0599999949f, -0.08f, false, 0.0f, 0.0f},
      {"a direction just longer than 0.1", 0, 0.0f, -30.0f, 0.0f, -0.1f, true, -0.08f, -38.0f},
      {"a direction of no value", 0, 0.0f, -30.0f, kNaN, -5.0f, false, 0.0f, 0.0f},
      {"team 1: met 2.0 in front of its line", 1, 0.0f, 30.0f, 0.0f, 5.0f, true, -0.0016f, 38.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kickedBall(c.ballX, c.ballY, c.vx, c.vy);
    // For a ball straight in front, 2 off the line is 0.6 from the guard point, outside the dead
    // band, so falling back to guarding does write a target.
    Player& k = place(c.team, 0, 0.0f, c.team == 0 ? -38.0f : 38.0f);
    setTarget(k, 555.0f, 555.0f);
    k.rotateToTarget = 0;
    game.team[c.team].moveGoalKeeper(game);
    if (c.reacts) {
      EXPECT_NEAR(k.targetX, c.targetX, 1e-6f);
      EXPECT_EQ(k.targetY, c.targetY);
      EXPECT_EQ(k.rotateToTarget, 1);
    } else {
      EXPECT_NE(k.targetY, 555.0f) << "the guard position";
      EXPECT_EQ(k.rotateToTarget, 0);
    }
  }
}

TEST_F(GoalkeeperTest, AfterAKickTheGoalkeeperReadsTheKickVectorUntilTheBallIsHeld) {
  // The kick was aimed at the goal; the ball has since been deflected and moves away.
  kickedBall(0.0f, -30.0f, 0.0f, -5.0f);
  game.lastBallX = 0.0f;
  game.lastBallY = -31.0f;
  Player& k = place(0, 0, 0.0f, -38.0f, Target::Kept);
  game.team[0].moveGoalKeeper(game);
  // This is also where he stands; what shows the reaction is that the target is not the guard
  // point at -37.4.
  EXPECT_EQ(k.targetY, -38.0f);
  EXPECT_EQ(k.rotateToTarget, 1);

  // Once a player has held the ball the kick is over: the ball's own movement counts. The
  // reaction's rotateToTarget stays.
  game.ballControlled = 1;
  game.team[0].moveGoalKeeper(game);
  EXPECT_FLOAT_EQ(k.targetY, -37.4f);
  EXPECT_EQ(k.rotateToTarget, 1);

  game.ballControlled = 0;
  game.kickBall = 0;
  // From -29 to -30 the ball has moved by -1 in y, so the target goes back from the guard point to
  // -38.
  game.lastBallY = -29.0f;  // without a kick order, the ball's movement: toward the goal
  game.team[0].moveGoalKeeper(game);
  EXPECT_EQ(k.targetY, -38.0f);
}
