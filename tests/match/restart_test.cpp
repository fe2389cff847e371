/*
 * Checks where the ball is served after an out and how a team spreads out for a restart. The serve
 * position feeds the cost of a spot, which adds the pull of an anchor to the spacing from
 * team-mates' targets and is squared near the serve or outside the field. Team::positionPlayers
 * tries one random spot per eligible player and moves his target there only if it is clearly
 * cheaper. RestartCost computes the same cost from prepared values, and the last test holds it to
 * positionCost bit for bit.
 */
#include "match/restart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "common/random.h"
#include "support/cost_trial.h"
#include "support/pitch_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

class RestartTest : public PitchTest {};

TEST_F(RestartTest, TheServeIsTakenInsideTheTouchLineOrFromTheCornerOfTheGoalLine) {
  // Centre (10, -20): minX -15, maxX 35, minY -60, maxY 20.
  struct Case {
    const char* name;
    float angle, ballX, ballY, serveX, serveY;
  };
  const Case cases[] = {
      {"over the -x touch line", 0.0f, -18.0f, -10.0f, -14.5f, -10.0f},
      {"over the +x touch line", 0.0f, 37.0f, -13.0f, 34.5f, -13.0f},
      {"exactly on minX", 0.0f, -15.0f, -10.0f, -14.5f, -10.0f},
      {"0.2 past the halfway line", 0.0f, -18.0f, -19.8f, -14.5f, -19.0f},
      {"on the halfway line", 0.0f, -18.0f, -20.0f, -14.5f, -21.0f},
      {"0.3 before the halfway line", 0.0f, -18.0f, -20.3f, -14.5f, -21.0f},
      {"0.5 before the halfway line", 0.0f, -18.0f, -20.5f, -14.5f, -20.5f},
      {"0.5 past the halfway line", 0.0f, -18.0f, -19.5f, -14.5f, -19.5f},
      {"over team 0's goal line, -x side", 0.0f, 9.0f, -62.0f, -14.5f, -59.0f},
      {"over team 0's goal line, level with the centre", 0.0f, 10.0f, -62.0f, 34.5f, -59.0f},
      {"over team 1's goal line, +x side", 0.0f, 15.0f, 21.0f, 34.5f, 19.0f},
      {"exactly on minY, beyond minX", 0.0f, -16.0f, -60.0f, -14.5f, -59.0f},
      {"exactly on maxY", 0.0f, 0.0f, 20.0f, -14.5f, 19.0f},
      {"beyond a corner", 0.0f, 40.0f, 25.0f, 34.5f, 19.0f},
      {"angle 180 uses the same rule", 180.0f, -18.0f, -19.8f, -14.5f, -19.0f},
      {"angle -180 uses the same rule", -180.0f, 9.0f, -62.0f, -14.5f, -59.0f},
      // Any other angle exchanges the axes.
      {"exchanged: over the low-y line near the halfway line", 90.0f, 10.2f, -63.0f, 11.0f, -59.5f},
      {"exchanged: over minX on the low-y side", 90.0f, -16.0f, -30.0f, -14.0f, -59.5f},
      {"exchanged: over maxX level with the centre", 90.0f, 36.0f, -20.0f, 34.0f, 19.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The field lies off the origin, so a rule that took the centre for (0, 0) would fail.
    game.fieldCenterX = 10.0f;
    game.fieldCenterY = -20.0f;
    game.minX = -15.0f;
    game.maxX = 35.0f;
    game.minY = -60.0f;
    game.maxY = 20.0f;
    game.fieldAngle = c.angle;
    game.ballX = c.ballX;
    game.ballY = c.ballY;
    computeServePos(game);
    // Exact comparison works because the expected places are multiples of 0.5, which a float holds
    // exactly.
    EXPECT_EQ(game.servePosX, c.serveX);
    EXPECT_EQ(game.servePosY, c.serveY);
  }
}

TEST_F(RestartTest, SpacingCountsTheDistanceToTheOtherFieldPlayersTargets) {
  setUpPitch({.playersPerTeam = 4});
  Team& team = game.team[0];
  // If positions counted, each team-mate would add (0 - 10)² = 100 in the first check below.
  for (int i = 0; i < 4; ++i) place(0, i, 0.0f, 0.0f);  // positions do not count
  auto target = [&](int i, float x, float y) {
    team.players[i].targetX = x;
    team.players[i].targetY = y;
  };
  target(0, 0.5f, 0.0f);    // the goalkeeper does not count
  target(1, 99.0f, 99.0f);  // nor does the player himself
  target(2, 10.0f, 0.0f);
  target(3, 0.0f, 13.0f);

  EXPECT_EQ(spacingCost(game, team, 1, 0.0f, 0.0f, 10.0f), 9.0f);  // 0 for player 2, 3² for player 3
  // Seen from player 2, player 1's target at (99, 99) counts: about 140 away, 130 more than
  // wanted, so roughly 16902 on top of player 3's 9.
  EXPECT_EQ(spacingCost(game, team, 2, 0.0f, 0.0f, 10.0f),
            9.0f + (std::sqrt(99.0f * 99.0f * 2.0f) - 10.0f) * (std::sqrt(99.0f * 99.0f * 2.0f) - 10.0f));
  EXPECT_EQ(spacingCost(game, team, 1, 0.0f, 0.0f, 13.0f), 9.0f);  // 3² for player 2, 0 for player 3

  // Only the goalkeeper and player 1 himself remain, so there is nobody to keep a distance from.
  game.playersPerTeam = 2;
  EXPECT_EQ(spacingCost(game, team, 1, 0.0f, 0.0f, 10.0f), 0.0f);
}

// The base cost is the squared distance to the anchor: from (3, -16) to (0, -20) it is 9 + 16 =
// 25, and to the centre spot in possession 9 + 256 = 265. Within radius + 1 = 4 of the serve, the
// limit included, it is squared to 625. A line still belongs to the field: 641 stays as it is at x
// = 25, while 666.25 at x = 25.5 is squared.
TEST_F(RestartTest, PositionCostGathersAroundTheAnchorAndSquaresTheServeZoneAndTheOutside) {
  // With two players per team player 1 has no spacing cost, which leaves the anchor's share alone.
  setUpPitch({.playersPerTeam = 2, .halfLength = 40.0f, .halfWidth = 25.0f});
  game.servePosX = 20.0f;
  game.servePosY = 30.0f;
  struct Case {
    const char* name;
    int team;
    float x, y, serveX, serveY;
    int32_t state, teamWithBall;
    float expected;
  };
  const Case cases[] = {
      {"the middle of the own half", 0, 3.0f, -16.0f, 20.0f, 30.0f, StateInitPositions, -1, 25.0f},
      {"team 1's own half", 1, 3.0f, 16.0f, 20.0f, -30.0f, StateInitPositions, -1, 25.0f},
      {"the centre spot in possession", 0, 3.0f, -16.0f, 20.0f, 30.0f, StateMustServe, 0, 265.0f},
      {"the own half while the other team serves", 0, 3.0f, -16.0f, 20.0f, 30.0f, StateMustServe, 1, 25.0f},
      {"radius + 1 from the serve", 0, 3.0f, -16.0f, 3.0f, -12.0f, StateInitPositions, -1, 625.0f},
      {"just beyond radius + 1", 0, 3.0f, -16.0f, 3.0f, -11.99f, StateInitPositions, -1, 25.0f},
      {"on the touch line", 0, 25.0f, -16.0f, 20.0f, 30.0f, StateInitPositions, -1, 641.0f},
      {"beyond the touch line", 0, 25.5f, -16.0f, 20.0f, 30.0f, StateInitPositions, -1, 666.25f * 666.25f},
      {"on the goal line", 0, 0.0f, -40.0f, 20.0f, 30.0f, StateInitPositions, -1, 400.0f},
      {"beyond the goal line", 0, 0.0f, -41.0f, 20.0f, 30.0f, StateInitPositions, -1, 441.0f * 441.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.servePosX = c.serveX;
    game.servePosY = c.serveY;
    game.state = c.state;
    game.teamIdxWithBall = c.teamWithBall;
    EXPECT_EQ(positionCost(game, game.team[c.team], 1, c.x, c.y, 3.0f), c.expected);
  }
  // The zone and field checks must not turn a NaN coordinate into an ordinary cost.
  EXPECT_TRUE(std::isnan(positionCost(game, game.team[0], 1, kNaN, -16.0f, 3.0f)));
}

TEST_F(RestartTest, TheTrialDrawsTheXOffsetFirstAndScalesByOneOver3276) {
  setUpPitch({.playersPerTeam = 2});
  // Player 1 stands on the serve position, 10 from his anchor (0, -20): his cost there is
  // squared, so a trial outside the serve zone is far better.
  Player& p = place(0, 1, 0.0f, -10.0f);
  // No trial from (0, -10) can reach 77, so the old target would show that the trial was refused.
  // His spot costs 100² = 10000, while even a trial at (5, -5) outside the zone costs only 25 +
  // 225 = 250.
  p.targetX = p.targetY = 77.0f;
  game.servePosX = 0.0f;
  game.servePosY = -10.0f;
  const float radius = 0.5f;

  const uint32_t seed = 99u;
  seedRandom(game, seed);
  // Separate statements fix the order of the two draws, x before y. A draw of 0 gives an offset of
  // -5 and one of 16380 gives 0.
  const float r1 = static_cast<float>(nextRandom(game));
  const float r2 = static_cast<float>(nextRandom(game));
  const float k = 0.0003052503161597997f;
  const float cx = 0.0f + (r1 * k - 5.0f);
  const float cy = -10.0f + (r2 * k - 5.0f);
  ASSERT_GT(std::hypot(cx - 0.0f, cy + 10.0f), radius + 1.0f) << "pick a seed whose trial leaves the zone";

  seedRandom(game, seed);
  game.team[0].positionPlayers(game, radius);
  EXPECT_EQ(p.targetX, cx);
  EXPECT_EQ(p.targetY, cy);
}

TEST_F(RestartTest, ATrialMustBeatTheCurrentSpotByMoreThanOne) {
  setUpPitch({.playersPerTeam = 2});
  // 0.6 from his anchor (0, -20) a player costs 0.36: no trial can be better by more than 1,
  // though about one in a hundred is better.
  Player& p = place(0, 1, 0.6f, -20.0f);
  // This target costs 9 + 1 = 10, which many trials would beat by more than 1. That it stays shows
  // that a trial is compared with where the player stands, not with his target.
  p.targetX = 3.0f;
  p.targetY = -21.0f;
  game.servePosX = 20.0f;
  game.servePosY = 30.0f;
  for (int i = 0; i < 1000; ++i) game.team[0].positionPlayers(game, 3.0f);
  EXPECT_EQ(p.targetX, 3.0f);
  EXPECT_EQ(p.targetY, -21.0f);
}

TEST_F(RestartTest, EveryFieldPlayerButTheHolderInPossessionMakesOneTrial) {
  struct Case {
    const char* name;
    int32_t playersPerTeam, state, teamWithBall, playerWithBall;
    int trials;
  };
  const Case cases[] = {
      {"no possession", 4, StateInitPositions, -1, -1, 3},
      {"the team serves: its holder stays", 4, StateMustServe, 0, 2, 2},
      {"the other team serves", 4, StateMustServe, 1, 2, 3},
      {"a holder in a state without possession", 4, StateOutsideFindBall, 0, 2, 3},
      {"the goalkeeper holds the ball", 4, StateGoalKeeperHasBall, 0, 0, 3},
      {"a goalkeeper alone", 1, StateInitPositions, -1, -1, 0},
      {"a count above 11", 99, StateInitPositions, -1, -1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUpPitch({.playersPerTeam = c.playersPerTeam});
    for (int i = 0; i < kPlayerSlots; ++i) {
      Player& p = place(0, i, -20.0f + 4.0f * static_cast<float>(i), -35.0f);
      p.targetX = p.targetY = 500.0f;  // any trial on the pitch beats a spot off it
    }
    game.state = c.state;
    game.teamIdxWithBall = c.teamWithBall;
    game.playerIdxWithBall = c.playerWithBall;
    const Player holderBefore = game.team[0].players[2];

    seedRandom(game, 5u);
    game.team[0].positionPlayers(game, 3.0f);
    // The generator's position tells how many draws were made: after three trials the next number
    // must be the seventh of a fresh run with the same seed.
    const int next = nextRandom(game);
    seedRandom(game, 5u);
    for (int i = 0; i < 2 * c.trials; ++i) nextRandom(game);
    EXPECT_EQ(next, nextRandom(game)) << "two draws per trial";
    // Two trials occur only in the case where player 2 must stay, so his target must still be the
    // one set above.
    if (c.trials == 2) {
      EXPECT_EQ(game.team[0].players[2].targetX, holderBefore.targetX);
      EXPECT_EQ(game.team[0].players[2].targetY, holderBefore.targetY);
    }
  }
}

TEST_F(RestartTest, TheGoalkeeperIsPlacedAfterTheFieldPlayers) {
  // Without field players no trial is made, and the goalkeeper's new target can only come from his
  // own placement.
  setUpPitch({.playersPerTeam = 1});
  place(0, 0, 10.0f, 10.0f, Target::Kept);
  game.ballX = 0.0f;
  game.ballY = 0.0f;
  game.team[0].positionPlayers(game, 3.0f);
  // The ball lies still straight in front of the goal: the guard point 2.6 out.
  EXPECT_EQ(game.team[0].players[0].targetX, 0.0f);
  EXPECT_FLOAT_EQ(game.team[0].players[0].targetY, -40.0f + 2.6f);
}

TEST_F(RestartTest, ThePlacementsCostIsTheVeryFloatOfPositionCost) {
  // The placement takes the anchor and the serve zone once and keeps the team's targets on
  // vector lanes; every cost must still be bit for bit what positionCost gives.
  setUpPitch();
  // Coordinates up to 70 reach well beyond the pitch, so the squared cost outside the field is
  // covered as well as the plain one.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-70.0f, 70.0f), radius(0.0f, 30.0f);
  std::uniform_int_distribution<int> size(1, 11), index(0, 11), state(0, 15);
  for (int record = 0; record < 300; ++record) {
    game.playersPerTeam = size(rng);
    game.state = state(rng);  // the anchor follows possession
    game.teamIdxWithBall = index(rng) % 3 - 1;
    game.servePosX = coord(rng);
    game.servePosY = coord(rng);
    for (Team& t : game.team) {
      for (Player& p : t.players) {
        p.targetX = coord(rng);
        p.targetY = coord(rng);
      }
    }
    for (int t = 0; t < kTeams; ++t) {
      const float r = radius(rng);
      // Built only after the record is filled, since it takes the anchor and serve zone once;
      // later changes of a target have to reach it through moveTarget.
      RestartCost restart(game, game.team[t], r);
      // The evaluator as sameCostAfterAMove asks it, for this match.
      struct {
        RestartCost& of;
        void moveTarget(int i, float x, float y) { of.moveTarget(i, x, y); }
        float operator()(int i, float x, float y) const { return of(game, i, x, y); }
      } cost{restart};
      auto literal = [&](int i, float x, float y) { return positionCost(game, game.team[t], i, x, y, r); };
      for (int trial = 0; trial < 8; ++trial) {
        ASSERT_TRUE(sameCostAfterAMove(rng, game.team[t], cost, literal)) << "record " << record << " team " << t;
        // The placement asks for a player's place and his candidate at once.
        const int i = index(rng);
        const float ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
        const RestartCost::Costs both = restart(game, i, ax, ay, bx, by);
        // Comparing the bits is stricter than ==, which would accept 0 for -0.
        ASSERT_EQ(std::bit_cast<uint32_t>(both.a), std::bit_cast<uint32_t>(literal(i, ax, ay))) << "record " << record;
        ASSERT_EQ(std::bit_cast<uint32_t>(both.b), std::bit_cast<uint32_t>(literal(i, bx, by))) << "record " << record;
      }
    }
  }
}
