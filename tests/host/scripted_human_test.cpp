// The scripted person: which keys he holds in which situation.
#include <gtest/gtest.h>

#include "host/record_view.h"
#include "host/scripted_human.h"

using namespace pitchhost;

namespace {

struct Scene {
  Scene() {
    for (auto& team : players)
      for (PlayerBody& p : team) p = {-30.0f, -45.0f, 0.0f, 0.0f, 0.0f};  // out of the way
  }
  PlayerBody players[2][11];
  HumanSight sight() { return HumanSight{3, 1, kStateHasBall, -1, -1, 4, players, ballX, ballY}; }
  float ballX = 0.0f, ballY = 0.0f;
};

}  // namespace

TEST(ScriptedHuman, AimKeysPointTheNearestOfEightDirections) {
  struct Case {
    float dx, dy;
    uint32_t keys;
  };
  const Case cases[] = {
      {0.0f, 10.0f, kKeyAimPlusY},
      {0.0f, -10.0f, kKeyAimMinusY},
      {10.0f, 1.0f, kKeyAimPlusX},
      {-10.0f, 0.0f, kKeyAimMinusX},
      {5.0f, 5.0f, kKeyAimPlusX | kKeyAimPlusY},
      {-5.0f, -4.0f, kKeyAimMinusX | kKeyAimMinusY},
      {0.1f, 0.2f, 0u},  // too near to aim
  };
  for (const Case& c : cases) EXPECT_EQ(aimKeysToward(c.dx, c.dy), c.keys) << c.dx << "," << c.dy;
}

TEST(ScriptedHuman, RunsToTheBallShootsNearTheGoalAndTapsThePassKey) {
  Pitch pitch;
  ScriptedHuman human;
  Scene s;
  s.players[0][1] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  s.players[0][2] = {0.0f, -30.0f, 0.0f, 0.0f, 0.0f};
  s.players[1][1] = {20.0f, 20.0f, 0.0f, 0.0f, 0.0f};
  s.ballX = 0.0f;
  s.ballY = -6.0f;
  // Without the ball he runs toward it.
  EXPECT_EQ(human.keys(s.sight(), pitch, 0), kKeyAimMinusY);

  // Holding it far from the goal with nobody near: he dribbles toward +Y.
  HumanSight holding = s.sight();
  holding.teamIdxWithBall = 0;
  holding.playerIdxWithBall = 1;
  EXPECT_EQ(human.keys(holding, pitch, 100), kKeyAimPlusY);

  // Near the goal he shoots: KeyPass aimed at it, for one step only.
  s.players[0][1].y = pitch.halfLength - 10.0f;
  holding = s.sight();
  holding.teamIdxWithBall = 0;
  holding.playerIdxWithBall = 1;
  EXPECT_EQ(human.keys(holding, pitch, 200), kKeyAimPlusY | kKeyPass);
  EXPECT_EQ(human.keys(holding, pitch, 233) & kKeyPass, 0u) << "a tap, then half a second without";
  EXPECT_EQ(human.keys(holding, pitch, 700) & kKeyPass, kKeyPass);

  // Control mode 0: no person, no keys.
  holding.controlMode = 0;
  EXPECT_EQ(human.keys(holding, pitch, 5000), 0u);
}

TEST(ScriptedHuman, HandsControlToATeamMateNearerTheBall) {
  Pitch pitch;
  ScriptedHuman human;
  Scene s;
  s.players[0][1] = {0.0f, -40.0f, 0.0f, 0.0f, 0.0f};
  s.players[0][3] = {10.0f, -5.0f, 0.0f, 0.0f, 0.0f};
  s.ballX = 10.0f;
  s.ballY = 0.0f;
  HumanSight sight = s.sight();
  EXPECT_EQ(human.keys(sight, pitch, 0), kKeyPass | kKeyAimPlusY) << "aimed at player 3, who is far up the pitch";
  sight.controlMode = 2;  // only modes 3 and 4 switch with KeyPass
  EXPECT_EQ(human.keys(sight, pitch, 5000) & kKeyPass, 0u);
}
