/*
 * Runs one team's whole update on small hand-placed scenes and tells which phases acted from what
 * they leave behind: targets, the step code, the aim point, beeps and log entries. Scenes live in
 * the global `game`; setUpTeams rebuilds it before a case sets flags, possession and ball, so
 * cases do not inherit from each other. Expected runs are not written as numbers but taken from
 * setInterceptTarget on a copy of the player, which ties the update to that function and leaves
 * its arithmetic to other tests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ballplay/intercept.h"
#include "platform/platform.h"
#include "support/pitch_fixture.h"

namespace {

// Four players a side. Team 0's player 1 stands inside the shot zone in front of team 1's goal,
// player 2 and 3 beside him; team 1's defenders stand around them.
class CycleTest : public PitchTest {
protected:
  void setUpTeams() {
    setUpPitch(kTacticsPitch.withPlayers(4));
    place(0, 0, 0.0f, -48.0f);
    place(0, 1, 0.0f, 30.0f);
    place(0, 2, 10.0f, 20.0f);
    place(0, 3, -10.0f, 20.0f);
    place(1, 0, 20.0f, 45.0f).role = RoleGoalKeeper;
    place(1, 1, 5.0f, 36.0f);
    place(1, 2, -5.0f, 36.0f);
    place(1, 3, 0.0f, 10.0f);
  }

  // The target setInterceptTarget gives the player now.
  static Player intercept(const Player& p, bool chase) {
    // setInterceptTarget writes into the player it is given, so it gets a copy and the real player
    // keeps his target. The result depends on `game` as it is at the call: the ball must already
    // be in place.
    Player copy = p;
    setInterceptTarget(game, copy, chase);
    return copy;
  }

  // Starts at 1, so the goalkeeper's slot is not looked at. The -1 for "no attacker" must be ruled
  // out before the result is used as an index.
  int attackerOf(int team) {
    for (int i = 1; i < game.playerCount(); ++i) {
      if (player(team, i).role == RoleAttack) return i;
    }
    return -1;
  }
};

TEST_F(CycleTest, FormationOnlyAndPossessionChooseTheBranch) {
  struct Case {
    const char* what;
    bool formationOnly;
    int holderTeam;
    int holder;  // -1: the ball is free, in flight to team 0's player 2
    bool carrierDecides;
    bool chaserRuns;
  };
  // Rows come in two groups of three: the same three possessions with formationOnly set and then
  // clear. The receiver runs in both groups; the carrier's decision and the chaser's run disappear
  // under formationOnly.
  const Case cases[] = {
      {"formation only, a free ball: the receiver runs to it", true, 0, -1, false, false},
      {"formation only, holding the ball: the carrier decides nothing", true, 0, 1, false, false},
      {"formation only, without the ball: the chaser keeps his target", true, 1, 3, false, false},
      {"a free ball: the receiver runs to it", false, 0, -1, false, false},
      {"holding the ball: the carrier shoots, passes or steps", false, 0, 1, true, false},
      {"without the ball: the chaser runs at it", false, 1, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpTeams();
    game.formationOnly = c.formationOnly ? 1 : 0;
    possession(c.holderTeam, c.holder);
    if (c.holder < 0) {
      ballAt(5.0f, 25.0f);
      game.ballEstX = 3.0f;  // on its way toward +X
      game.ballSpeed = 6.0f;
      player(0, 2).role = RoleReceiveBall;
    } else {
      const Player& h = player(c.holderTeam, c.holder);
      // The ball lies 1 from the holder on his -Y side: (0, 29) for team 0's player 1, (0, 9) for
      // team 1's player 3.
      ballAt(h.x, h.y - 1.0f);
    }
    // Both are taken before the update, which overwrites targets in place. The receiver is known
    // by now; the chaser is not, so his expected run is worked out after the update has named him.
    const Team before = game.team[0];
    const Player receiverRun = intercept(player(0, 2), false);

    EXPECT_EQ(game.team[0].teamUpdate(game), 0);

    if (c.holder < 0 && c.holderTeam == 0) {
      EXPECT_EQ(player(0, 2).targetX, receiverRun.targetX);
      EXPECT_EQ(player(0, 2).targetY, receiverRun.targetY);
    }
    if (c.holder >= 0 && c.holderTeam == 0) {
      // A carrier leaves one of two traces: a kick request or a changed target. Exact comparison
      // is right here, because a carrier who decides nothing must keep his target to the bit.
      const bool decided = game.kickBall == 1 || player(0, 1).targetX != before.players[1].targetX ||
                           player(0, 1).targetY != before.players[1].targetY;
      EXPECT_EQ(decided, c.carrierDecides);
    }
    if (c.holderTeam == 1) {
      const int a = attackerOf(0);
      ASSERT_GT(a, 0);
      // `before` still holds the old target of whichever player became the chaser, so the
      // formation-only case can demand that it did not change.
      const Player expected = c.chaserRuns ? intercept(player(0, a), true) : before.players[a];
      EXPECT_EQ(player(0, a).targetX, expected.targetX);
      EXPECT_EQ(player(0, a).targetY, expected.targetY);
    }
  }
}

TEST_F(CycleTest, TheStepCodeComesFromTheBlockShiftAndTheSearch) {
  struct Case {
    const char* what;
    int players;
    bool narrow;  // a field too narrow for any candidate or shifted centre to stay inside
    bool formationOnly;
    int holderTeam;
    int code;
  };
  // The shift's code is handed on to the search, which replaces it only when a candidate falls
  // outside. With one player there is nobody to search for, so the shift's code survives; on the
  // narrow field both fail and the search has the last word. With the ball, or in formation only,
  // no shift is made and its code cannot appear.
  const Case cases[] = {
      {"without the ball", 4, false, false, 1, StepNormal},
      {"a goalkeeper alone without the ball: no block to shift", 1, false, false, 1, StepBlockOutside},
      {"a goalkeeper alone, formation only", 1, false, true, 1, StepNormal},
      {"a goalkeeper alone with the ball", 1, false, false, 0, StepNormal},
      {"a narrow field without the ball: the search's code replaces the shift's", 4, true, false, 1,
       StepCandidateOutside},
      {"a narrow field with the ball", 4, true, false, 0, StepCandidateOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpTeams();
    game.playersPerTeam = c.players;
    // Must follow setUpTeams, which sets the bounds anew. With minX equal to maxX any sideways
    // offset leaves the field.
    if (c.narrow) game.minX = game.maxX = 0.0f;
    game.formationOnly = c.formationOnly ? 1 : 0;
    // The holder is the goalkeeper in all cases, since slot 0 is the one that exists even with one
    // player a side.
    possession(c.holderTeam, 0);
    game.state = StateGoalKeeperHasBall;
    const int code = game.team[0].teamUpdate(game);
    EXPECT_EQ(code, c.code) << recordValueName(kStepCodeNames, code);
  }
}

TEST_F(CycleTest, TheGoalkeeperIsPlacedLastEvenWhenThePersonSteersHim) {
  setUpTeams();
  place(0, 0, 0.0f, -50.0f);
  possession(1, -1);
  ballAt(0.0f, 0.0f);
  game.controlMode = 1;
  game.controlledActor = 0;
  game.keyFlags = KeyAimPlusX;
  game.team[0].teamUpdate(game);
  EXPECT_EQ(game.aimX, 3.0f) << "the person's phase ran";
  // Steering alone would give him x + 3 = 3, as it does for a field player in the next test.
  // Finding 0 shows that the goalkeeper's placement came afterward and overwrote it.
  EXPECT_EQ(player(0, 0).targetX, 0.0f);
  EXPECT_FLOAT_EQ(player(0, 0).targetY, -50.0f + 2.6f) << "the guard point in front of the goal";
}

TEST_F(CycleTest, OnlyTeam0HasAPersonsPhase) {
  setUpTeams();
  possession(0, -1);
  game.controlMode = 1;
  game.controlledActor = 1;
  game.keyFlags = KeyAimPlusX;
  // 99 is a mark that the person's phase would replace with 3. Team 1's update must leave it, and
  // team 0's update with the same keys must not, so the difference lies in the team and not in the
  // keys.
  game.aimX = 99.0f;
  game.team[1].teamUpdate(game);
  EXPECT_EQ(game.aimX, 99.0f);
  game.team[0].teamUpdate(game);
  EXPECT_EQ(game.aimX, 3.0f);
  EXPECT_EQ(player(0, 1).targetX, player(0, 1).x + 3.0f);
}

TEST_F(CycleTest, KeyDumpBeepsAndDumpsEveryTeamUpdatedInTheStep) {
  for (int infoLevel : {3, 0}) {
    SCOPED_TRACE(infoLevel);
    setUpTeams();
    possession(1, 3);
    ballAt(0.0f, 9.0f);
    game.infoLevel = infoLevel;
    game.keyFlags = KeyDump;
    // The beep log runs on across updates, so the test compares against the count before: one more
    // beep for each of the two updates, even at infoLevel 0, where nothing is logged.
    const int beeps = platform::beepsSoFar().count;
    // Team 1 is updated first, and the headers are expected in that order below.
    game.team[1].teamUpdate(game);
    game.team[0].teamUpdate(game);
    const platform::BeepLog after = platform::beepsSoFar();
    EXPECT_EQ(after.count, beeps + 2);
    EXPECT_EQ(after.lastHertz, 1400);
    EXPECT_EQ(after.lastMilliseconds, 100);

    const std::vector<std::string> entries = logEntries();
    std::vector<std::string> headers;
    for (const std::string& e : entries) {
      // The prefix alone marks a header off from player lines, which start with " P", and from
      // warnings, where "Team" comes after "WARNING ". The second pass can expect no headers only
      // because setting up the pitch also starts the log afresh.
      if (e.rfind("Team", 0) == 0 && e.find(" hasBall=") != std::string::npos) headers.push_back(e);
    }
    if (infoLevel == 0) {
      EXPECT_TRUE(headers.empty());
    } else {
      ASSERT_EQ(headers.size(), 2u);
      EXPECT_EQ(headers[0].rfind("Team1 hasBall=true", 0), 0u) << headers[0];
      EXPECT_EQ(headers[1].rfind("Team0 hasBall=false", 0), 0u) << headers[1];
      auto playerLines =
          std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind(" P", 0) == 0; });
      // Two teams of four players, the goalkeepers included.
      EXPECT_EQ(playerLines, 8);
    }
  }

  setUpTeams();
  const int beeps = platform::beepsSoFar().count;
  // All other bits are set, so a dump triggered by a wrong or wider mask would beep here.
  game.keyFlags = ~static_cast<uint32_t>(KeyDump);
  game.team[0].teamUpdate(game);
  EXPECT_EQ(platform::beepsSoFar().count, beeps) << "no dump requested";
}

}  // namespace
