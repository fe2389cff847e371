#include <gtest/gtest.h>

#include "support/pitch_fixture.h"

namespace {

using DumpTest = PitchTest;

TEST_F(DumpTest, WritesAHeaderAndOneLinePerPlayer) {
  // Team 1 holds the ball, which moves toward -Y at speed 5: player 1 is in its way, the
  // goalkeeper and the carrier behind it.
  setUpPitch(kTacticsPitch.withPlayers(3));
  possession(1, 2);
  ballAt(0.0f, 10.0f);
  game.lastBallY = 11.0f;
  game.ballSpeed = 5.0f;
  Player& keeper = place(1, 0, 0.0f, 48.0f);
  keeper.role = RoleGoalKeeper;
  keeper.rotateToTarget = 1;
  keeper.runMode = 4;
  Player& odd = place(1, 1, 0.0f, 0.0f);
  odd.role = 2;
  odd.runMode = -1;
  Player& carrier = place(1, 2, 0.0f, 10.5f);
  carrier.role = RoleNoRole;
  carrier.heading = 180.0f;  // facing the ball at his feet

  game.team[1].dump(game);
  EXPECT_EQ(logFile(),
            "1: Team1 hasBall=true closestPlayerToBall=2 tryControlBall=2\r\n\r\n"
            "2:  P0  Role:GoalKeeper hasBall=false  rotateToTarget=1 runMode=4 canApproachBallFromFront=0\r\n\r\n"
            "3:  P1  Role unknown:2 hasBall=false  rotateToTarget=0 runMode=-1 canApproachBallFromFront=1\r\n\r\n"
            "4:  P2  Role:NoRole hasBall= TRUE  rotateToTarget=0 runMode=0 canApproachBallFromFront=0\r\n\r\n");
}

TEST_F(DumpTest, NamesEveryRoleAndNumbersTheRest) {
  struct Case {
    int32_t role;
    const char* text;
  };
  const Case cases[] = {
      {RoleNoRole, " Role:NoRole"},
      {RoleGoalKeeper, " Role:GoalKeeper"},
      {2, " Role unknown:2"},
      {RoleOfferFront, " Role:OfferFront"},
      {RoleOfferBack, " Role:OfferBack"},
      {RoleAttack, " Role:Attack"},
      {RolePassedBall, " Role:PassedBall"},
      {RoleReceiveBall, " Role:ReceiveBall"},
      {8, " Role unknown:8"},
      {-4, " Role unknown:-4"},
      {INT32_MIN, " Role unknown:-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setUpPitch(kTacticsPitch.withPlayers(2));
    possession(1, -1);
    player(0, 1).role = c.role;
    game.team[0].dump(game);
    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2],
              std::string(" P1 ") + c.text + " hasBall=false  rotateToTarget=0 runMode=0 canApproachBallFromFront=1");
  }
}

TEST_F(DumpTest, ShowsTheBallOnlyWithItsOwnTeam) {
  struct Case {
    int holderTeam;
    const char* header;
    const char* keeperHasBall;
  };
  // The goalkeeper of team holderTeam holds the ball; the header's indices still leave him out
  // (player 1, 5 from the ball, is the closest field player; nobody gains control of a ball
  // that a goalkeeper holds).
  const Case cases[] = {
      {0, "Team0 hasBall=true closestPlayerToBall=1 tryControlBall=-1", " hasBall= TRUE "},
      {1, "Team0 hasBall=false closestPlayerToBall=1 tryControlBall=-1", " hasBall=false "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holderTeam);
    setUpPitch(kTacticsPitch.withPlayers(2));
    possession(c.holderTeam, 0);
    game.state = StateGoalKeeperHasBall;
    ballAt(0.0f, -45.0f);
    place(0, 0, 0.0f, -45.5f);
    place(0, 1, 0.0f, -40.0f);
    game.team[0].dump(game);
    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], c.header);
    EXPECT_EQ(entries[1].find(c.keeperHasBall), std::string(" P0  Role:GoalKeeper").size()) << entries[1];
  }
}

TEST_F(DumpTest, WritesNothingBelowItsLevel) {
  setUpPitch(kTacticsPitch.withPlayers(3));
  game.infoLevel = 0;
  game.team[0].dump(game);
  EXPECT_EQ(logFile(), "");
}

}  // namespace
