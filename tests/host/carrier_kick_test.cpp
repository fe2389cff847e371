// A kick that the engine orders for a carrier whom someone else steers is taken back after the
// step; one ordered before it (his own pass) stands.
#include "host/carrier_kick.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pitchhost;

TEST(CarrierKick, TheEnginesKickForHisCarrierIsTakenBackHisOwnPassStands) {
  std::vector<unsigned char> bytes(kRecordSize, 0);
  const RecordView rec(bytes.data());
  rec.set(rec::playersPerTeam, int32_t{5});
  rec.set(rec::state, int32_t{kStateHasBall});
  rec.set(rec::teamIdxWithBall, int32_t{1});
  rec.set(rec::playerIdxWithBall, int32_t{2});
  rec.set(rec::ballControlled, int32_t{1});
  rec.setPlayer(1, 3, playerRec::role, int32_t{4});
  const CarrierBefore before = carrierBefore(rec);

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
  const CarrierBefore passed = carrierBefore(rec);
  EXPECT_FALSE(takeBackCarrierKick(rec, passed, 1, 2));
  EXPECT_EQ(rec.get(rec::kickBall), 1);

  // Out of open play nothing is taken back (a serve is the referee's).
  rec.set(rec::state, int32_t{kStateHasBall + 1});
  EXPECT_FALSE(takeBackCarrierKick(rec, before, 1, 2));
  EXPECT_FALSE(takeBackCarrierKick(rec, before, 1, 11)) << "an index out of the teams";
}
