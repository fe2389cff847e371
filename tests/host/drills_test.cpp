// The drills' start positions and end rule, as the vector environment and play.html play them.
#include "host/drills.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pitchhost;

TEST(Drills, AStartPutsEachPlayerNearHisSpotTheParkedOffThePitchAndTheBallAtTheAttacker) {
  const Pitch pitch;
  for (const Scenario& s : scenarios()) {
    if (!s.drill) continue;
    // Two starts share seed 7 to show that a start repeats, and the third takes seed 8 to show
    // that the seed matters.
    DrillStart a, b, other;
    drillStart(s, pitch, 7, a);
    drillStart(s, pitch, 7, b);
    drillStart(s, pitch, 8, other);
    // Collected over both teams, since a single player could land on the same x under both seeds;
    // one difference is enough.
    bool differs = false;
    for (int t = 0; t < kTeams; ++t) {
      const Spot* spots = t == 0 ? s.team0 : s.team1;
      for (int i = 0; i < s.playersPerTeam; ++i) {
        const PlayerBody& p = a.world.players[t][i];
        EXPECT_EQ(p.x, b.world.players[t][i].x) << s.name << ": the same seed, the same start";
        differs = differs || p.x != other.world.players[t][i].x;
        EXPECT_EQ(a.parked[t][i], spots[i].parked) << s.name;
        if (spots[i].parked) {
          EXPECT_GT(std::fabs(p.x - pitch.centerX), pitch.halfWidth) << s.name << ": parked off the pitch";
          EXPECT_EQ(p.x, a.parkX[t][i]);
        } else {
          // The jitter is limited per axis, so a player may stand up to about 2.1 from his spot on
          // the diagonal.
          EXPECT_LE(std::fabs(p.x - spots[i].x), 1.5f) << s.name << " team " << t << " player " << i;
          EXPECT_LE(std::fabs(p.y - spots[i].y), 1.5f) << s.name << " team " << t << " player " << i;
        }
      }
    }
    EXPECT_TRUE(differs) << s.name << ": another seed, another jitter";
    const PlayerBody& attacker = a.world.players[0][kDrillAttacker];
    // The ball lies one unit from the attacker's jittered position, not from his spot; the
    // tolerance covers float rounding.
    EXPECT_NEAR(std::hypot(a.world.ball.x - attacker.x, a.world.ball.y - attacker.y), 1.0f, 1e-4f) << s.name;
  }
  EXPECT_EQ(findScenario("nonsense"), nullptr);
  // Stops the test before the next line would dereference a null pointer.
  ASSERT_NE(findScenario("run_at_keeper"), nullptr);
  EXPECT_TRUE(findScenario("run_at_keeper")->drill);
}

// Turning a drill round swaps the teams' roles and turns the spots half a circle about the origin,
// so both coordinates change sign. The parked flags move to the other team along with the spots.
TEST(Drills, TurnedRoundTeamOneAttacksFromTeamZerosSpotsAndTheParkedWaitByTheOtherGoal) {
  const Pitch pitch;
  const Scenario& s = *findScenario("3_vs_1_with_keeper");
  DrillStart start, turned;
  drillStart(s, pitch, 7, start);
  drillStart(s, pitch, 7, turned, true);
  for (int i = 0; i < s.playersPerTeam; ++i) {
    EXPECT_EQ(turned.parked[1][i], s.team0[i].parked);
    EXPECT_EQ(turned.parked[0][i], s.team1[i].parked);
    if (!s.team0[i].parked) {
      // Adding the spot measures the distance to its negative: for a spot at x = 4 the player must
      // stand between -5.5 and -2.5.
      EXPECT_LE(std::fabs(turned.world.players[1][i].x + s.team0[i].x), 1.5f) << "team 1 on team 0's spots, turned";
      EXPECT_LE(std::fabs(turned.world.players[1][i].y + s.team0[i].y), 1.5f);
    }
    if (turned.parked[0][i]) {
      EXPECT_GT(turned.parkY[0][i], 0.0f) << "beside the goal the attack leaves";
    }
    if (start.parked[1][i]) {
      EXPECT_LT(start.parkY[1][i], 0.0f);
    }
  }
  const PlayerBody& attacker = turned.world.players[1][kDrillAttacker];
  EXPECT_NEAR(std::hypot(turned.world.ball.x - attacker.x, turned.world.ball.y - attacker.y), 1.0f, 1e-4f);
  EXPECT_LT(turned.world.ball.y, attacker.y) << "he faces the goal at -Y";
  // The last argument names the attacking team, so the same possession that keeps a normal drill
  // going ends a turned one.
  StepOutputs out;
  out.state = kStateHasBall;
  out.teamIdxWithBall = 1;
  EXPECT_FALSE(drillEnded(out, 10, 600, 1)) << "team 1's attack goes on";
  out.teamIdxWithBall = 0;
  EXPECT_TRUE(drillEnded(out, 10, 600, 1)) << "team 0 won the ball";
}

// Without that argument team 0 attacks. A drill goes on only in open play, with the attackers
// named as having the ball and time left. A loose ball (-1) therefore ends it, and the limit is
// inclusive: frame 600 of 600 is already over.
TEST(Drills, ADrillEndsWhenPlayStopsTheDefenceHasTheBallOrItsTimeIsUp) {
  struct Case {
    const char* what;
    int32_t state, team;
    int64_t frames;
    bool ended;
  } cases[] = {
      {"the attack goes on", kStateHasBall, 0, 10, false},
      {"the ball free after a pass", kStateHasBall, -1, 10, true},
      {"the defence won the ball", kStateHasBall, 1, 10, true},
      {"a goal, an out, a catch", kStateHasBall + 1, 0, 10, true},
      {"its time is up", kStateHasBall, 0, 600, true},
  };
  for (const Case& c : cases) {
    StepOutputs out;
    out.state = c.state;
    out.teamIdxWithBall = c.team;
    EXPECT_EQ(drillEnded(out, c.frames, 600), c.ended) << c.what;
  }
}
