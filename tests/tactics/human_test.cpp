/*
 * Runs Team::humanControl once per table row and reads its results back from the match record: the
 * aim, the steered player's target, the kick request, the controlled index and the log. Rows of a
 * test share one fixture, so setUpTeams comes first in each and resets what the row before left;
 * possession, roles and keys are written on top of it. Aiming, control following the carrier, the
 * pass key and the refusal of bad indices each have a test, and the last one checks that nothing
 * is written when nobody steers.
 */
#include <gtest/gtest.h>

#include <climits>

#include "support/pitch_fixture.h"

namespace {

// Team 0 of four: the person steers player 1 at (0, 0); player 2 stands at (10, 0), in the
// direction of KeyAimPlusX, player 3 at (0, -5). Team 1 waits deep in its own half.
class HumanTest : public PitchTest {
protected:
  void setUpTeams(int controlMode) {
    setUpPitch(kTacticsPitch.withPlayers(4));
    game.controlMode = controlMode;
    game.controlledActor = 1;
    place(0, 0, 0.0f, -48.0f);
    place(0, 1, 0.0f, 0.0f);
    place(0, 2, 10.0f, 0.0f);
    place(0, 3, 0.0f, -5.0f);
    // At y = 40, team 1 is far from player 1 at the origin, so it has no part in choosing a
    // team-mate.
    for (int i = 0; i < 4; ++i) place(1, i, 3.0f * static_cast<float>(i), 40.0f);
  }
  Team& team0() { return game.team[0]; }
};

TEST_F(HumanTest, TheAimKeysSetTheAimAndThePersonsTarget) {
  struct Case {
    uint32_t keys;
    float aimX, aimY;
  };
  // With both keys of an axis down the minus key wins: the aim is -3, not 0. Bits that are no aim
  // keys leave the aim at 0 or, in the last row, leave the two plus keys working.
  const Case cases[] = {
      {0u, 0.0f, 0.0f},
      {KeyAimPlusX, 3.0f, 0.0f},
      {KeyAimMinusX, -3.0f, 0.0f},
      {KeyAimPlusX | KeyAimMinusX, -3.0f, 0.0f},
      {KeyAimPlusY, 0.0f, 3.0f},
      {KeyAimPlusY | KeyAimMinusY, 0.0f, -3.0f},
      {KeyAimPlusX | KeyAimPlusY | KeyAimMinusX | KeyAimMinusY, -3.0f, -3.0f},
      {0x01u | 0x40u | KeyReset | KeyDump | 0x200u | 0x80000000u, 0.0f, 0.0f},
      {KeyAimPlusX | KeyAimPlusY | 0xFFFFFE00u, 3.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "keys 0x" << c.keys);
    setUpTeams(1);
    // Off the origin, so a target that forgot to add the position would show: with KeyAimPlusX it
    // is 2 + 3 = 5, not 3.
    place(0, 1, 2.0f, 7.0f);
    // A stale aim no key can produce: the rows that expect 0 pass only if the aim is really
    // written.
    game.aimX = game.aimY = 99.0f;
    game.keyFlags = c.keys;
    team0().humanControl(game);
    EXPECT_EQ(game.aimX, c.aimX);
    EXPECT_EQ(game.aimY, c.aimY);
    EXPECT_EQ(player(0, 1).targetX, 2.0f + c.aimX);
    EXPECT_EQ(player(0, 1).targetY, 7.0f + c.aimY);
    EXPECT_TRUE(logEntries().empty());
  }
}

TEST_F(HumanTest, ControlFollowsTeam0sCarrierFromMode2On) {
  struct Case {
    const char* what;
    int controlMode;
    int state;
    int holderTeam;
    int holder;
    int controlled;
  };
  // The holder differs from the controlled player 1 in each row, so a changed index can only come
  // from following him. Both ball-holding states count, StateOutside does not.
  const Case cases[] = {
      {"mode 1 never follows", 1, StateHasBall, 0, 3, 1},
      {"a negative mode acts as 1", -1, StateHasBall, 0, 3, 1},
      {"mode 2", 2, StateHasBall, 0, 3, 3},
      {"mode 4", 4, StateHasBall, 0, 3, 3},
      {"a mode above 4 acts as 3", 7, StateHasBall, 0, 3, 3},
      {"the goalkeeper holds it", 2, StateGoalKeeperHasBall, 0, 0, 0},
      {"the ball free", 2, StateHasBall, 0, -1, 1},
      {"team 1 holds it", 2, StateHasBall, 1, 3, 1},
      {"out of play", 2, StateOutside, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpTeams(c.controlMode);
    possession(c.holderTeam, c.holder);
    game.state = c.state;
    // No KeyPass here, so neither a pass nor a key switch can explain a change of control.
    game.keyFlags = KeyAimPlusY;
    team0().humanControl(game);
    EXPECT_EQ(game.controlledActor, c.controlled);
    // The new player's target already follows the aim keys in this step.
    const Player& p = player(0, c.controlled);
    EXPECT_EQ(p.targetX, p.x);
    EXPECT_EQ(p.targetY, p.y + 3.0f);
  }
}

TEST_F(HumanTest, KeyPassPassesOrSwitchesByMode) {
  struct Case {
    const char* what;
    int controlMode;
    int holderTeam;
    int holder;  // -1: the ball is free
    Role role2;  // of player 2, the team-mate in the aim direction
    bool pass;
    int controlled;
  };
  const Role N = RoleNoRole, R = RoleReceiveBall;
  // In modes 1 and 2 the key can only pass, and only when the controlled player holds the ball.
  // Modes 3 and 4 use it to switch players when he does not; they differ only over the receiver.
  const Case cases[] = {
      {"mode 1, holding the ball: a pass", 1, 0, 1, N, true, 1},
      {"mode 1, a team-mate holds it: nothing", 1, 0, 3, N, false, 1},
      {"mode 1, the ball free: nothing", 1, 0, -1, N, false, 1},
      {"mode 1, team 1's player 1 holds it: nothing", 1, 1, 1, N, false, 1},
      {"mode 2, a team-mate holds it: control follows, then a pass", 2, 0, 3, N, true, 3},
      {"mode 2, the ball free after a pass: nothing", 2, 0, -1, N, false, 1},
      {"mode 2, team 1 holds it: nothing", 2, 1, 1, N, false, 1},
      {"mode 3, holding the ball: a pass", 3, 0, 1, N, true, 1},
      {"mode 3, the ball free: a switch", 3, 0, -1, N, false, 2},
      {"mode 3, team 1 holds it: a switch", 3, 1, 2, N, false, 2},
      {"mode 3, aimed at the receiver: control stays", 3, 0, -1, R, false, 1},
      {"mode 4, aimed at the receiver: a switch", 4, 0, -1, R, false, 2},
      {"mode 4, team 1 holds it: a switch", 4, 1, 2, N, false, 2},
      {"mode -2 acts as 1: nothing", -2, 0, 3, N, false, 1},
      {"mode -2 acts as 1: a pass", -2, 0, 1, N, true, 1},
      {"mode 9 acts as 3: a switch", 9, 0, -1, N, false, 2},
      {"mode 9 acts as 3: not to the receiver", 9, 0, -1, R, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpTeams(c.controlMode);
    possession(c.holderTeam, c.holder);
    player(0, 2).role = c.role2;
    // From player 1 at (0, 0) this aim points straight at player 2 at (10, 0), who is thus both
    // the pass target and the player to switch to.
    game.keyFlags = KeyPass | KeyAimPlusX;
    team0().humanControl(game);
    EXPECT_EQ(game.kickBall, c.pass ? 1 : 0);
    EXPECT_EQ(game.controlledActor, c.controlled);
    if (c.pass) {
      // Also holds when player 3 passes from (0, -5): player 2 lies at (10, 5) from him, partly
      // along the aim, player 1 at (0, 5), square to it.
      EXPECT_EQ(player(0, 2).role, RoleReceiveBall);
    }
  }
}

TEST_F(HumanTest, AnInvalidControlledActorIsReportedAndNoTargetIsWritten) {
  struct Case {
    int playersPerTeam;
    int controlledActor;
  };
  // With 4 players the valid indices are 0 to 3, so 4 is the first one too high. With 20, indices
  // 11 and 15 are below playersPerTeam and still refused: the count alone is not the limit.
  const Case cases[] = {{4, -1}, {4, 4}, {4, 11}, {4, 1000}, {4, INT_MIN}, {20, 11}, {20, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playersPerTeam << " players, controlledActor " << c.controlledActor);
    setUpTeams(3);
    game.playersPerTeam = c.playersPerTeam;
    game.controlledActor = c.controlledActor;
    possession(0, -1);
    // The whole team is copied, so that a write to any slot shows, not just to the one the index
    // might hit.
    const Team before = game.team[0];
    // In mode 3 with a free ball this would switch to player 2 if the index were valid.
    game.keyFlags = KeyPass | KeyAimPlusX;
    team0().humanControl(game);
    EXPECT_EQ(logEntries(),
              std::vector<std::string>{"ERROR Assertion failed:Team::updateTargets invalid game.controlledActor."});
    EXPECT_EQ(game.controlledActor, c.controlledActor) << "no switch from a player who is not there";
    for (int i = 0; i < kPlayerSlots; ++i) {
      EXPECT_EQ(game.team[0].players[i].targetX, before.players[i].targetX) << i;
      EXPECT_EQ(game.team[0].players[i].targetY, before.players[i].targetY) << i;
    }
  }
}

TEST_F(HumanTest, Team1AndMode0AreNeverSteered) {
  for (int team : {0, 1}) {
    SCOPED_TRACE(team);
    // Each round has one reason not to steer: mode 0 for team 0, and for team 1 the team itself,
    // as mode 4 would steer team 0.
    setUpTeams(team == 0 ? 0 : 4);
    possession(team, 1);
    game.aimX = game.aimY = 99.0f;
    game.keyFlags = KeyPass | KeyAimPlusX | KeyAimPlusY;
    const Team before = game.team[team];
    game.team[team].humanControl(game);
    // Called directly as well, so that it has to refuse by itself and not lean on humanControl.
    game.team[team].updateTargets(game);
    EXPECT_EQ(game.aimX, 99.0f);
    EXPECT_EQ(game.kickBall, 0);
    EXPECT_EQ(game.team[team].players[1].targetX, before.players[1].targetX);
    EXPECT_EQ(game.team[team].players[1].targetY, before.players[1].targetY);
  }
}

}  // namespace
