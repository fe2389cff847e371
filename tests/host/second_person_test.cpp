// The second person's player (play.html's two players): who of team 1 he steers, where his keys
// send him, and the engine's own kick for his carrier taken back while a pass of his stands.
#include "host/second_person.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pitchhost;

namespace {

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
  EXPECT_EQ(secondPersonPlayer(worldWithBall(0.0f, 24.0f), out, 5, 3), 3) << "within 3 m of the nearest: kept";
  out.teamIdxWithBall = 1;
  out.playerIdxWithBall = 4;
  EXPECT_EQ(secondPersonPlayer(w, out, 5, 2), 4) << "his side's carrier, wherever the ball";
  out.teamIdxWithBall = 0;
  out.playerIdxWithBall = 1;
  EXPECT_EQ(secondPersonPlayer(w, out, 5, -1), 2) << "the other side's carrier: the nearest again";
  EXPECT_EQ(secondPersonPlayer(w, freeBall(), 1, -1), 0) << "one a side: the goalkeeper";
}

TEST(SecondPerson, HisKeysSendHisPlayerThreeMetresTheirWay) {
  const PlayerBody p{5.0f, -2.0f};
  float tx = 0.0f, ty = 0.0f;
  EXPECT_TRUE(secondPersonTarget(p, kKeyAimPlusX | kKeyAimMinusY, tx, ty));
  EXPECT_EQ(tx, 8.0f);
  EXPECT_EQ(ty, -5.0f);
  EXPECT_FALSE(secondPersonTarget(p, kKeyPass, tx, ty)) << "no direction: he stops";
  EXPECT_EQ(tx, 5.0f);
  EXPECT_EQ(ty, -2.0f);
}

TEST(SecondPerson, TheEnginesKickForHisCarrierIsTakenBackHisOwnPassStands) {
  std::vector<unsigned char> bytes(kRecordSize, 0);
  const RecordView rec(bytes.data());
  rec.set(rec::playersPerTeam, int32_t{5});
  rec.set(rec::state, int32_t{kStateHasBall});
  rec.set(rec::teamIdxWithBall, int32_t{1});
  rec.set(rec::playerIdxWithBall, int32_t{2});
  rec.set(rec::ballControlled, int32_t{1});
  rec.setPlayer(1, 3, playerRec::role, int32_t{4});
  const CarrierBefore before = carrierBefore(rec, 1);

  // The engine's step: player 2 passed to player 3.
  rec.set(rec::playerIdxWithBall, int32_t{-1});
  rec.set(rec::ballControlled, int32_t{0});
  rec.set(rec::kickBall, int32_t{1});
  rec.set(rec::kickX, 3.0f);
  rec.set(rec::kickY, -9.0f);
  rec.setPlayer(1, 2, playerRec::role, int32_t{kRolePassedBall});
  rec.setPlayer(1, 3, playerRec::role, int32_t{kRoleReceiveBall});
  EXPECT_FALSE(takeBackCarrierKick(rec, before, 1, 4)) << "not the steered player's kick";
  ASSERT_TRUE(takeBackCarrierKick(rec, before, 1, 2));
  EXPECT_EQ(rec.get(rec::playerIdxWithBall), 2);
  EXPECT_EQ(rec.get(rec::ballControlled), 1);
  EXPECT_EQ(rec.get(rec::kickBall), 0);
  EXPECT_EQ(rec.get(rec::kickX), 0.0f);
  EXPECT_EQ(rec.player(1, 2, playerRec::role), 0);
  EXPECT_EQ(rec.player(1, 3, playerRec::role), 4);

  // His own pass, ordered before the step, is the kick order the step starts with: it stands.
  rec.set(rec::playerIdxWithBall, int32_t{-1});
  rec.set(rec::kickBall, int32_t{1});
  rec.set(rec::kickX, 3.0f);
  rec.setPlayer(1, 2, playerRec::role, int32_t{kRolePassedBall});
  const CarrierBefore passed = carrierBefore(rec, 1);
  EXPECT_FALSE(takeBackCarrierKick(rec, passed, 1, 2));
  EXPECT_EQ(rec.get(rec::kickBall), 1);

  // Out of open play nothing is taken back (a serve is the referee's).
  rec.set(rec::state, int32_t{kStateHasBall + 1});
  EXPECT_FALSE(takeBackCarrierKick(rec, before, 1, 2));
  EXPECT_FALSE(takeBackCarrierKick(rec, before, 1, 11)) << "an index out of the teams";
}
