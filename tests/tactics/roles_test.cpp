/*
 * Checks how Team::assignRoles deals out roles from the positions, the ball and the possession in
 * the match record. A team without the ball gets all roles anew: the goalkeeper in slot 0, at most
 * one chaser with RoleAttack, the rest none. A team in possession keeps its roles except pass
 * roles that have run out, whose end is logged. Tests write positions and old roles after
 * setUpPitch, which initialises the record, then call assignRoles and compare. The last test calls
 * canApproachBallFromFront alone, at the speed limit of 3 that the chaser table also shows.
 */
#include "tactics/roles.h"

#include <gtest/gtest.h>

#include "support/pitch_fixture.h"

namespace {

class RolesTest : public PitchTest {
protected:
  // The team's players 1 .. playersPerTeam - 1 that hold RoleAttack.
  std::vector<int> attackers(int team) {
    std::vector<int> found;
    // Slot 0 is scanned too, so a goalkeeper with RoleAttack would spoil the comparison. The
    // indices come out in ascending order.
    for (int i = 0; i < game.playerCount(); ++i) {
      if (player(team, i).role == RoleAttack) found.push_back(i);
    }
    return found;
  }
};

TEST_F(RolesTest, ATeamOfOnlyAGoalkeeperNamesNoChaser) {
  setUpPitch(kTacticsPitch.withPlayers(1));
  // Possession goes to team 0, so team 1 is the side that would otherwise name a chaser.
  possession(0, -1);
  player(1, 0).role = RoleNoRole;
  player(1, 1).role = RoleAttack;  // a slot beyond playersPerTeam is not the team's
  game.team[1].assignRoles(game);
  EXPECT_EQ(player(1, 0).role, RoleGoalKeeper);
  EXPECT_EQ(player(1, 1).role, RoleAttack);
  EXPECT_TRUE(attackers(1).empty());
}

TEST_F(RolesTest, WithoutTheBallEveryRoleIsRebuilt) {
  setUpPitch(kTacticsPitch.withPlayers(4));
  possession(0, 2);
  ballAt(0.0f, 0.0f);
  // The old roles are dealt so that each must change: player 1 is nearest, at distance 5, and
  // becomes the chaser, while player 3 at 20 has to give RoleAttack up.
  place(1, 1, 0.0f, 5.0f).role = RolePassedBall;
  place(1, 2, 0.0f, 10.0f).role = RoleReceiveBall;
  place(1, 3, 0.0f, 20.0f).role = RoleAttack;
  player(1, 0).role = RoleNoRole;
  game.team[1].assignRoles(game);
  EXPECT_EQ(player(1, 0).role, RoleGoalKeeper);
  EXPECT_EQ(player(1, 1).role, RoleAttack);
  EXPECT_EQ(player(1, 2).role, RoleNoRole);
  EXPECT_EQ(player(1, 3).role, RoleNoRole);
  EXPECT_TRUE(logEntries().empty()) << "pass roles of a team without the ball end silently";
}

// Two defenders of team 1 and the ball at the origin, moving by (0, 1) per step.
TEST_F(RolesTest, TheChaserIsTheNearestDefenderWhoCanGetAtTheBall) {
  struct Case {
    const char* what;
    int holder;  // of team 0; -1 = the ball is free
    float ballSpeed;
    float x1, y1, x2, y2;
    int chaser;
  };
  // The ball moves toward +Y, so a defender at y = -2 is behind it and one at y = 4 ahead. Below
  // speed 3 that does not matter; from 3 on, with the ball held, the one behind is passed over
  // unless he is within reach. Reach compares squared distances: 1.3 gives 1.69, under 1.9, but
  // 1.4 gives 1.96.
  const Case cases[] = {
      {"equal distances: the lower index", 3, 0.0f, -4.0f, 0.0f, 4.0f, 0.0f, 1},
      {"slow ball: the nearest", 3, 2.9f, 0.0f, -2.0f, 0.0f, 4.0f, 1},
      {"fast ball moving away from the nearest", 3, 3.0f, 0.0f, -2.0f, 0.0f, 4.0f, 2},
      {"fast ball moving away, but within reach (1.69 < 1.9)", 3, 9.0f, 0.0f, -1.3f, 0.0f, 4.0f, 1},
      {"fast ball moving away, just out of reach (1.96)", 3, 9.0f, 0.0f, -1.4f, 0.0f, 4.0f, 2},
      {"fast ball passing level with the nearest", 3, 9.0f, 2.0f, 0.0f, 0.0f, 4.0f, 1},
      {"fast free ball: the nearest, whatever its direction", -1, 9.0f, 0.0f, -2.0f, 0.0f, 4.0f, 1},
      {"fast ball moving away from both: nobody", 3, 9.0f, 0.0f, -2.0f, 0.0f, -4.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpPitch(kTacticsPitch.withPlayers(3));
    possession(0, c.holder);
    ballAt(0.0f, 0.0f);
    // Must follow ballAt, which sets the last position equal to the current one and so would leave
    // the ball without a direction.
    game.lastBallY = -1.0f;
    game.ballSpeed = c.ballSpeed;
    place(1, 1, c.x1, c.y1);
    place(1, 2, c.x2, c.y2);
    game.team[1].assignRoles(game);
    // Comparing whole lists also catches a second chaser; -1 leaves the list empty, meaning nobody
    // chases.
    std::vector<int> expected;
    if (c.chaser > 0) expected.push_back(c.chaser);
    EXPECT_EQ(attackers(1), expected);
  }
}

TEST_F(RolesTest, ThePersonsPlayerIsNeverTheChaser) {
  struct Case {
    int team;
    int controlMode;
    int controlledActor;
    int chaser;
  };
  const Case cases[] = {
      {0, 1, 1, 2},   // team 0's person plays the nearest: the next nearest chases
      {0, -3, 1, 2},  // any mode but 0 is a person playing
      {0, 0, 1, 1},   // nobody plays
      {1, 1, 1, 1},   // team 1 has no person's player
      {0, 1, 40, 1},  // an index naming no player exempts nobody
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "team " << c.team << " mode " << c.controlMode << " actor "
                                    << c.controlledActor);
    setUpPitch(kTacticsPitch.withPlayers(3));
    // The other side gets possession, so the tested team rebuilds its roles; the free ball keeps
    // the direction rule out of the choice.
    possession(1 - c.team, -1);
    ballAt(0.0f, 0.0f);
    game.controlMode = c.controlMode;
    game.controlledActor = c.controlledActor;
    // Player 1 is nearer, 1 against 2, so player 2 can chase only if player 1 is exempt.
    place(c.team, 1, 1.0f, 0.0f);
    place(c.team, 2, 2.0f, 0.0f);
    game.team[c.team].assignRoles(game);
    EXPECT_EQ(attackers(c.team), std::vector<int>{c.chaser});
  }
}

TEST_F(RolesTest, ThePasserKeepsHisRoleWithinOneAndAHalfHoldDistances) {
  struct Case {
    float holdDistance;
    float passerDistance;
    bool keeps;
  };
  // The limit is 1.5 times the hold distance and belongs to the range: hold 2 allows 3.0, and 3.01
  // ends the role.
  const Case cases[] = {
      {1.0f, 1.0f, true}, {1.0f, 1.5f, true}, {1.0f, 1.51f, false}, {2.0f, 3.0f, true}, {2.0f, 3.01f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << c.holdDistance << " distance " << c.passerDistance);
    setUpPitch(kTacticsPitch.withPlayers(3));
    possession(0, -1);  // the ball in flight after the pass
    ballAt(0.0f, 0.0f);
    game.ballHoldDistance = c.holdDistance;
    game.ballSpeed = 4.5f;
    place(0, 2, c.passerDistance, 0.0f).role = RolePassedBall;
    game.team[0].assignRoles(game);
    EXPECT_EQ(player(0, 2).role, c.keeps ? RolePassedBall : RoleNoRole);
    // Compared with !keeps, so a role that is kept must not leave a log line either.
    EXPECT_EQ(logged("Team0 P2 RolePassedBall -> RoleNoRole  ballSpeed=4.5"), !c.keeps);
  }
}

TEST_F(RolesTest, TheReceiverLosesHisRoleOnceSomeoneHoldsTheBall) {
  setUpPitch(kTacticsPitch.withPlayers(4));
  ballAt(0.0f, 0.0f);
  player(1, 2).role = RoleReceiveBall;
  player(1, 3).role = RoleAttack;
  possession(1, -1);
  game.team[1].assignRoles(game);
  EXPECT_EQ(player(1, 2).role, RoleReceiveBall) << "the ball is still in flight";

  // Same record, no new set-up: only the holder changes between the two calls, and the single log
  // entry below shows that the first call logged nothing.
  possession(1, 2);
  game.team[1].assignRoles(game);
  EXPECT_EQ(player(1, 2).role, RoleNoRole);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"Team1 P2 RoleReceiveBall -> RoleNoRole"});
  EXPECT_EQ(player(1, 0).role, RoleGoalKeeper);
  EXPECT_EQ(player(1, 3).role, RoleAttack) << "a left-over chaser stays while the team has the ball";
}

TEST_F(RolesTest, CanApproachBallFromFrontFollowsTheBallsLastMotion) {
  game.ballX = 10.0f;
  game.ballY = 10.0f;
  game.lastBallX = 10.0f;
  game.lastBallY = 9.0f;  // moving toward +Y
  Player p{};
  p.x = 10.0f;
  // Five behind the ball, squared 25, is far beyond the reach of 1.9, so only the speed decides
  // the next two checks.
  p.y = 5.0f;  // behind the ball
  game.ballSpeed = 2.99f;
  EXPECT_TRUE(canApproachBallFromFront(game, p));
  game.ballSpeed = 3.0f;
  EXPECT_FALSE(canApproachBallFromFront(game, p));
  p.y = 12.0f;
  EXPECT_TRUE(canApproachBallFromFront(game, p));
  p.y = 10.0f;  // level with the ball's path
  // The speed is still 3.0 here; being neither behind nor ahead of the ball counts as able to
  // approach.
  EXPECT_TRUE(canApproachBallFromFront(game, p));
}

}  // namespace
