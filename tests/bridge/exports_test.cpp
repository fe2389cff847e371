/*
 * Checks the exported calls against the shared record that the fixture provides. The address
 * getters must point into that record, and pitchcraftInit must store its arguments, clear the
 * player slots and restart the state while leaving the ball, the score and the handshake word
 * alone. Its log entry is checked both written and suppressed.
 */
#include "bridge/exports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/record_fixture.h"

namespace {

intptr_t address(const void* p) { return reinterpret_cast<intptr_t>(p); }

}  // namespace

class ExportsTest : public RecordTest {};

// The exported addresses' table (getAdrOf's offsets, myfunc's line) is tests/abi's, against the
// library a host loads; here, that they are the record's own fields.
TEST_F(ExportsTest, AddressesMatchTheRecord) {
  EXPECT_EQ(getGameAdr(), &game);
  EXPECT_EQ(getPlayersAdr(0), &game.team[0].players[0]);
  // The distance is in bytes, from one team's first player to the other's.
  EXPECT_EQ(address(getPlayersAdr(1)) - address(getPlayersAdr(0)), 416);
  EXPECT_EQ(getAdrOf(1, 10, 12), &game.team[1].players[10].targetX);
}

TEST_F(ExportsTest, InitStoresTheParametersAndClearsEverySlot) {
  for (Team& t : game.team) {
    for (Player& p : t.players) {
      std::memset(&p, 0x5A, sizeof p);  // every field non-zero
    }
    t.opponent = 7;
  }
  // Of these five values, only the state and its timeout may change in the init; the other three
  // must survive it.
  game.ballX = 4.0f;
  game.goals1 = 2;
  game.mutex = 7;
  game.state = StateFinished;
  game.stateTimeout = 99;
  // Carries the same fill as the slots, so a field that still matches it was not written.
  Player untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);

  // No two arguments are equal, so a swapped pair fails below.
  pitchcraftInit(5, 2, 4, 1.5f, -2.5f, 0.25f, 0.0f, 40.0f, 25.0f);

  EXPECT_EQ(game.playersPerTeam, 5);
  EXPECT_EQ(game.controlMode, 2);
  EXPECT_EQ(game.gameEndMode, 4);
  EXPECT_EQ(game.fieldCenterX, 1.5f);
  EXPECT_EQ(game.fieldCenterY, -2.5f);
  EXPECT_EQ(game.fieldCenterZ, 0.25f);
  EXPECT_EQ(game.fieldAngle, 0.0f);
  EXPECT_EQ(game.fieldHalfLength, 40.0f);
  EXPECT_EQ(game.fieldHalfWidth, 25.0f);
  for (const Team& t : game.team) {
    EXPECT_EQ(t.opponent, 0u);
    // Runs over all slots, not just the five players in use.
    for (int i = 0; i < kPlayerSlots; ++i) {
      SCOPED_TRACE(i);
      const Player& p = t.players[i];
      EXPECT_EQ(p.x, 0.0f);
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_EQ(p.targetX, 0.0f);
      EXPECT_EQ(p.targetY, 0.0f);
      EXPECT_EQ(p.role, RoleNoRole);
      EXPECT_EQ(p.rotateToTarget, 0);
      EXPECT_EQ(p.hostWord, untouched.hostWord);
      EXPECT_EQ(p.runMode, untouched.runMode);
      EXPECT_EQ(std::memcmp(&p.heading, &untouched.heading, sizeof p.heading), 0);
    }
  }
  EXPECT_EQ(game.state, StateInitGame);
  EXPECT_EQ(game.stateTimeout, 0);
  EXPECT_EQ(game.ballX, 4.0f);
  EXPECT_EQ(game.goals1, 2);
  EXPECT_EQ(game.mutex, 7);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"pitchcraftInit called"});
}

TEST_F(ExportsTest, InitIsLoggedAtLevelThree) {
  // One below the entry's level, so the file stays empty.
  game.infoLevel = 2;
  pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
  EXPECT_EQ(logFile(), "");
}
