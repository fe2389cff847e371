// The second person's player (play.html's two players): who of team 1 he steers, where his keys
// send him.
#include "host/second_person.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pitchhost;

namespace {

// With bx at 0, a player's distance to the ball is simply |by - 10 * i|, so the expected choices
// can be worked out by hand.
World worldWithBall(float bx, float by) {
  World w;
  w.ball.x = bx;
  w.ball.y = by;
  for (int i = 0; i < 5; ++i) {
    w.players[1][i].x = 0.0f;
    w.players[1][i].y = 10.0f * static_cast<float>(i);  // 0 (the goalkeeper), 10, 20, 30, 40
  }
  return w;
}

// Names no carrier: both ball indices keep their defaults, so the choice falls to distance.
StepOutputs freeBall() {
  StepOutputs out;
  out.state = kStateHasBall;
  return out;
}

}  // namespace

TEST(SecondPerson, SteersTheCarrierElseTheFieldPlayerNearestTheBallWithoutFlickering) {
  const World w = worldWithBall(0.0f, 21.0f);
  StepOutputs out = freeBall();
  EXPECT_EQ(secondPersonPlayer(w, out, 5, -1), 2) << "the nearest field player";
  EXPECT_EQ(secondPersonPlayer(worldWithBall(0.0f, 1.0f), out, 5, -1), 1) << "never the goalkeeper while others play";
  EXPECT_EQ(secondPersonPlayer(w, out, 5, 3), 2) << "9 m further than the nearest: given the nearest";
  // Player 2 is 4 m from the ball and player 3 is 6 m: a 2 m gap, so the previous choice, the last
  // argument, stands.
  EXPECT_EQ(secondPersonPlayer(worldWithBall(0.0f, 24.0f), out, 5, 3), 3) << "within 3 m of the nearest: kept";
  out.teamIdxWithBall = 1;
  out.playerIdxWithBall = 4;
  EXPECT_EQ(secondPersonPlayer(w, out, 5, 2), 4) << "his side's carrier, wherever the ball";
  out.teamIdxWithBall = 0;
  out.playerIdxWithBall = 1;
  EXPECT_EQ(secondPersonPlayer(w, out, 5, -1), 2) << "the other side's carrier: the nearest again";
  // Players 1 to 4 still stand in w, but a count of 1 rules them out.
  EXPECT_EQ(secondPersonPlayer(w, freeBall(), 1, -1), 0) << "one a side: the goalkeeper";
}

TEST(SecondPerson, HisKeysSendHisPlayerThreeMetresTheirWay) {
  const PlayerBody p{5.0f, -2.0f};
  float tx = 0.0f, ty = 0.0f;
  // Each axis moves the full 3 m, so a diagonal target lies about 4.2 m away.
  EXPECT_TRUE(secondPersonTarget(p, kKeyAimPlusX | kKeyAimMinusY, tx, ty));
  EXPECT_EQ(tx, 8.0f);
  EXPECT_EQ(ty, -5.0f);
  // tx and ty still hold 8 and -5 here, so the checks below prove that a false return also writes
  // his own position.
  EXPECT_FALSE(secondPersonTarget(p, kKeyPass, tx, ty)) << "no direction: he stops";
  EXPECT_EQ(tx, 5.0f);
  EXPECT_EQ(ty, -2.0f);
}
