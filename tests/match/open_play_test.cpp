// Open play and the restarts, one state handler at a time, on a pitch where only the players a
// case places stand near the ball (everybody else is parked far off the pitch).
#include "match/open_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log.h"
#include "platform/platform.h"
#include "support/pitch_fixture.h"

namespace {

// The pitch of PitchTest: centre (0, 0), goal lines at y = -40 and 40, touch lines at x = -25
// and 25, goals 6 wide, 2.5 high, 2 deep; serveDistance 25 / 1.5.
constexpr float kGoalLine = 40.0f;

std::vector<std::string> dumpHeaders(const std::vector<std::string>& entries) {
  std::vector<std::string> headers;
  for (const std::string& e : entries) {
    if (e.rfind("Team", 0) == 0 && e.find(" closestPlayerToBall=") != std::string::npos)
      headers.push_back(e.substr(0, 5));
  }
  return headers;
}

}  // namespace

class OpenPlayTest : public PitchTest {
protected:
  void SetUp() override {
    PitchTest::SetUp();
    setUpPitch();
    game.timer = 10000;
  }

  int step() { return game.gameUpdate(); }
};

TEST_F(OpenPlayTest, ADefenderWithinReachTakesTheBallFromItsHolderInTheSameStep) {
  place(1, 2, 0.0f, 0.0f, Target::Kept, 180.0f);  // facing -Y: the ball lies at (0, -1)
  place(0, 3, 0.0f, -1.5f, Target::Kept, 0.0f);   // facing the ball, 0.5 from it
  possession(1, 2);
  step();
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.teamIdxWithBall, 0);
  EXPECT_EQ(game.playerIdxWithBall, 3);
  step();
  EXPECT_NEAR(game.ballX, 0.0f, 1e-6f) << "at the new holder's feet from the next step on";
  EXPECT_NEAR(game.ballY, -0.5f, 1e-6f);
}

TEST_F(OpenPlayTest, GoalkeepersWhoTakeTheBallStartTheirRestart) {
  // A defending goalkeeper is searched in the tackle: his team has the ball at once and the
  // restart starts in the same step, with its deadline.
  place(1, 2, 0.0f, -36.0f, Target::Kept, 180.0f);  // the ball at (0, -37), 3 from team 0's goal
  place(0, 0, 0.0f, -37.9f, Target::Kept, 0.0f);
  possession(1, 2);
  step();
  EXPECT_EQ(game.state, StateGoalKeeperHasBall);
  EXPECT_EQ(game.teamIdxWithBall, 0);
  EXPECT_EQ(game.playerIdxWithBall, 0);
  EXPECT_EQ(game.ReachTargetTimeout, game.timer + kRestartDeadline);

  // An attacking goalkeeper picks up his team's free ball at the end of open play; the next
  // step starts the restart.
  parkPlayers();
  place(0, 0, 0.0f, -37.9f, Target::Kept, 0.0f);
  game.ballX = 0.0f;
  game.ballY = -37.0f;
  possession(0, -1);
  step();
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.playerIdxWithBall, 0);
  EXPECT_TRUE(logged("Team0 P0 hasBall"));
  step();
  EXPECT_EQ(game.state, StateGoalKeeperHasBall);
}

TEST_F(OpenPlayTest, AGoalIsCountedForTheScorerAndTheConcedingTeamRestarts) {
  struct Case {
    float ballY;  // inside the goal of the team that concedes
    int32_t scorer;
    int32_t gameEndMode;
    int32_t goalsBefore;
    MatchState next;
  };
  const Case cases[] = {
      {kGoalLine + 1.0f, 0, 0, 2, StateMadeGoal},
      {-kGoalLine - 1.0f, 1, 0, 0, StateMadeGoal},
      {kGoalLine + 1.0f, 0, 4, 4, StateFinished},  // the fifth goal ends a match to five
      {-kGoalLine - 1.0f, 1, 4, 4, StateFinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scorer " << c.scorer << ", end mode " << c.gameEndMode);
    logOpen(game);
    game.gameEndMode = c.gameEndMode;
    game.goals0 = c.scorer == 0 ? c.goalsBefore : 0;
    game.goals1 = c.scorer == 1 ? c.goalsBefore : 0;
    game.ballX = 0.0f;
    game.ballY = c.ballY;
    game.ballZ = 1.0f;
    possession(c.scorer, -1);
    step();
    EXPECT_EQ(c.scorer == 0 ? game.goals0 : game.goals1, c.goalsBefore + 1);
    EXPECT_EQ(c.scorer == 0 ? game.goals1 : game.goals0, 0);
    EXPECT_EQ(game.state, c.next);
    EXPECT_TRUE(logged(c.scorer == 0 ? "team[1].isBallInGoal" : "team[0].isBallInGoal"));
    if (c.next != StateMadeGoal) continue;

    EXPECT_EQ(game.teamIdxWithBall, c.scorer);
    EXPECT_EQ(game.playerIdxWithBall, -1);
    game.controlMode = 3;
    step();  // StateMadeGoal
    const int32_t conceding = 1 - c.scorer;
    EXPECT_TRUE(logged("StateMadeGoal: caused by team:" + std::to_string(c.scorer)));
    EXPECT_TRUE(logged("StateMadeGoal: team with ball:" + std::to_string(conceding)));
    EXPECT_EQ(game.teamIdxWithBall, conceding);
    EXPECT_EQ(game.controlMode, 0);
    EXPECT_EQ(game.savedControlMode, 3);
    EXPECT_EQ(game.state, StateMadeGoalPositionPlayers);
    step();
    EXPECT_EQ(game.state, StateGoalKeeperHasBall);
    EXPECT_EQ(game.stateTimeout, game.timer + 700);
    EXPECT_EQ(game.ReachTargetTimeout, game.timer + kRestartDeadline);
    game.timer += 700;
    step();  // the conceding team's goalkeeper has the ball
    EXPECT_EQ(game.teamIdxWithBall, conceding);
    EXPECT_EQ(game.playerIdxWithBall, 0);
    game.controlMode = 0;
    game.timer = 10000;
    game.stateTimeout = 0;
  }
}

TEST_F(OpenPlayTest, AGoalkeeperHoldingTheBallBeyondALineMakesNoOutAndRestartsOnceInside) {
  // The ball lies at his feet, 1 in front of him: over the line, or in his own net.
  struct Case {
    const char* name;
    int team;
    float x, y, heading;
  };
  const Case cases[] = {
      {"in his own goal", 0, 0.0f, -kGoalLine - 0.5f, 180.0f},
      {"over his goal line beside the goal", 0, 12.0f, -kGoalLine - 0.5f, 180.0f},
      {"over a touch line", 0, -25.5f, -30.0f, 90.0f},
      {"in the other goal's net", 1, 0.0f, kGoalLine + 0.5f, 0.0f},
      {"over the other touch line", 1, 25.5f, 30.0f, 270.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logOpen(game);
    parkPlayers();
    game.goals0 = game.goals1 = 0;
    game.servePosX = game.servePosY = 99.0f;  // untouched unless an out computes it
    game.ReachTargetTimeout = 0;
    Player& keeper = place(c.team, 0, c.x, c.y, Target::Kept, c.heading);
    possession(c.team, 0);
    step();
    ASSERT_FALSE(game.insideFieldBounds(game.ballX, game.ballY)) << game.ballX << ", " << game.ballY;
    EXPECT_EQ(game.state, StateGoalKeeperHasBall);
    EXPECT_EQ(game.teamIdxWithBall, c.team);
    EXPECT_EQ(game.playerIdxWithBall, 0);
    EXPECT_EQ(game.goals0 + game.goals1, 0);
    EXPECT_EQ(game.servePosX, 99.0f);

    // Nor does he restart while the ball is outside the field, deadline or not.
    game.timer = game.ReachTargetTimeout + 1;
    step();
    EXPECT_EQ(game.state, StateGoalKeeperHasBall);
    EXPECT_EQ(game.playerIdxWithBall, 0);

    // Back inside, with every opponent far off, he restarts.
    keeper.x = 0.0f;
    keeper.y = c.team == 0 ? -kGoalLine + 3.0f : kGoalLine - 3.0f;
    step();
    EXPECT_TRUE(game.insideFieldBounds(game.ballX, game.ballY));
    EXPECT_EQ(game.state, StateReadyForServe);
    EXPECT_EQ(game.teamIdxWithBall, c.team);
    EXPECT_EQ(game.playerIdxWithBall, 0);
    game.timer = 10000;
  }
}

TEST_F(OpenPlayTest, AThrowInIsFetchedCarriedToItsPlaceAndServed) {
  game.controlMode = 2;
  game.ballX = -26.0f;  // over the touch line, kicked out by team 0
  game.ballY = 5.0f;
  possession(0, -1);
  step();
  EXPECT_EQ(game.state, StateOutside);
  EXPECT_EQ(game.servePosX, -24.5f);
  EXPECT_EQ(game.servePosY, 5.0f);

  step();
  EXPECT_EQ(game.state, StateOutsideFindBall);
  EXPECT_EQ(game.teamIdxWithBall, 1);
  EXPECT_EQ(game.controlMode, 0);
  EXPECT_EQ(game.savedControlMode, 2);
  EXPECT_EQ(game.ReachTargetTimeout, game.timer + 7000);
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"StateHasBall", "StateOutside: caused by team:0",
                                                    "StateOutside: now team:1 has ball"}));

  Player& fetcher = place(1, 4, -26.0f, 4.5f, Target::Kept, 0.0f);  // the ball lies 0.5 in front of him
  step();
  EXPECT_EQ(game.playerIdxWithBall, 4);
  EXPECT_EQ(fetcher.targetX, game.servePosX) << "he carries it to the serve";
  EXPECT_EQ(fetcher.targetY, game.servePosY);
  EXPECT_EQ(game.state, StateOutsideFindBall);

  place(1, 4, -24.5f, 4.8f, Target::Kept, 0.0f);  // within 1.0 of the serve, the ball inside the field
  step();
  EXPECT_EQ(game.state, StateReadyForServe);
  step();
  EXPECT_EQ(game.state, StateMustServe);
  EXPECT_EQ(game.stateTimeout, game.timer + 1000);
  EXPECT_EQ(game.ReachTargetTimeout, game.timer + kRestartDeadline);

  game.timer += 1000;
  step();  // every opponent is far away: the server passes at once
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.controlMode, 2);
  EXPECT_EQ(game.kickBall, 1);
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_TRUE(logged("StateMustServe do serve. team:1 serving player:4"));
}

TEST_F(OpenPlayTest, TheFetcherIsReadyToServeOnceWithinAMetreOfTheServeSpot) {
  // Only his distance decides: the ball lies inside the field at his feet, and the fetch is
  // within its deadline.
  struct Case {
    float distance;  // from the serve spot, inward along X
    int32_t next;
  };
  const Case cases[] = {{0.99f, StateReadyForServe}, {1.0f, StateOutsideFindBall}, {1.01f, StateOutsideFindBall}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    game.servePosX = -24.5f;  // a throw-in by the touch line at x = -25
    game.servePosY = 5.0f;
    place(1, 4, game.servePosX + c.distance, game.servePosY, Target::Kept, 0.0f);
    possession(1, 4, Ball::AtHisFeet, StateOutsideFindBall);
    game.ReachTargetTimeout = game.timer + 5000;
    step();
    EXPECT_TRUE(game.insideFieldBounds(game.ballX, game.ballY));
    EXPECT_EQ(game.state, c.next);
  }
}

TEST_F(OpenPlayTest, AFetchThatTakesTooLongGivesTheBallToTheNearestPlayer) {
  game.ballX = 10.0f;
  game.ballY = -45.0f;  // over team 0's goal line
  game.servePosX = 24.5f;
  game.servePosY = -39.0f;
  game.state = StateOutsideFindBall;
  game.teamIdxWithBall = 1;
  game.playerIdxWithBall = -1;
  game.ReachTargetTimeout = game.timer + 100;
  Player& nearest = place(1, 5, 10.0f, -35.0f, Target::Kept, 180.0f);  // 10 away: out of reach
  step();
  EXPECT_EQ(game.playerIdxWithBall, -1);
  EXPECT_EQ(nearest.targetX, game.ballX) << "he runs for the ball";
  EXPECT_EQ(nearest.targetY, game.ballY);

  game.timer += 101;
  step();
  EXPECT_EQ(game.playerIdxWithBall, 5);
  EXPECT_EQ(nearest.targetX, game.fieldCenterX);
  EXPECT_EQ(nearest.targetY, game.fieldCenterY);
  EXPECT_EQ(game.stateTimeout, game.timer + 2000);
  EXPECT_EQ(game.ReachTargetTimeout, game.timer + 7000);
  EXPECT_TRUE(logged("StateOutsideFindBall: playerIdxWithBall=-1 timer=10101 ReachTargetTimeout=10100"));
}

TEST_F(OpenPlayTest, TheServeWaitsForTheOpponentsDistanceUntilItsDeadline) {
  place(0, 3, 0.0f, 0.0f, Target::Kept, 0.0f);    // the server
  place(1, 1, 0.0f, 5.0f, Target::Kept, 180.0f);  // an opponent far nearer than serveDistance
  game.state = StateMustServe;
  game.teamIdxWithBall = 0;
  game.playerIdxWithBall = 3;
  game.ReachTargetTimeout = game.timer + 3000;
  step();
  EXPECT_EQ(game.state, StateMustServe);
  EXPECT_EQ(game.kickBall, 0);

  game.timer += 3001;
  step();
  EXPECT_TRUE(logged("StateMustServe timeout: serve anyway"));
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.kickBall, 1);
}

TEST_F(OpenPlayTest, TheGoalkeepersRestartWaitsForTheOpponentsDistanceUntilItsDeadline) {
  place(0, 0, 0.0f, -38.0f, Target::Kept, 0.0f);
  place(1, 1, 0.0f, -34.0f, Target::Kept, 180.0f);  // within 1.5 x serveDistance of the goalkeeper
  game.state = StateGoalKeeperHasBall;
  game.teamIdxWithBall = 0;
  game.playerIdxWithBall = 0;
  game.ReachTargetTimeout = game.timer + 3000;
  step();
  EXPECT_EQ(game.state, StateGoalKeeperHasBall);

  game.timer += 3001;
  step();
  EXPECT_TRUE(logged("State_GoalKeeperHasBall timeout: serve anyway"));
  EXPECT_EQ(game.state, StateReadyForServe);

  // Opponents who keep their distance let him restart at once.
  place(1, 1, 0.0f, 10.0f, Target::Kept, 180.0f);
  game.state = StateGoalKeeperHasBall;
  game.ReachTargetTimeout = game.timer + 3000;
  step();
  EXPECT_EQ(game.state, StateReadyForServe);
}

TEST_F(OpenPlayTest, OffsideHandsTheBallToTheOtherTeamsPlayerOne) {
  place(1, 1, 5.0f, 5.0f, Target::Kept, 0.0f);
  game.state = StateOffside;
  game.teamIdxWithBall = 0;
  game.playerIdxWithBall = 1;  // set by the pass that found the offside
  step();
  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.teamIdxWithBall, 1);
  EXPECT_EQ(game.playerIdxWithBall, 1);
  EXPECT_TRUE(logged("StateOffside"));
  step();
  EXPECT_NEAR(game.ballX, 5.0f, 1e-6f);
  EXPECT_NEAR(game.ballY, 6.0f, 1e-6f);
}

TEST_F(OpenPlayTest, TheTeamsPlayInAnAlternatingOrderAndOneAtATimeWhileTheWorkerIsToEnd) {
  struct Case {
    int32_t mutex;
    std::vector<std::string> order;  // the teams that run, step after step
  };
  const Case cases[] = {
      {0, {"Team1", "Team0", "Team0", "Team1", "Team1", "Team0"}},
      {7, {"Team1", "Team0", "Team0", "Team1", "Team1", "Team0"}},
      {-1, {"Team1", "Team0", "Team1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mutex);
    logOpen(game);
    game.stepCounter = 0;
    game.mutex = c.mutex;
    game.ballX = 0.0f;
    game.ballY = 0.0f;
    possession(0, -1);
    const int beepsBefore = platform::beepsSoFar().count;
    for (int i = 0; i < 3; ++i) {
      game.keyFlags = KeyDump;  // every team that plays in the step dumps its state
      step();
    }
    EXPECT_EQ(dumpHeaders(logEntries()), c.order);
    EXPECT_EQ(platform::beepsSoFar().count - beepsBefore, static_cast<int>(c.order.size()));
  }
  game.mutex = 0;
}

TEST_F(OpenPlayTest, ATeamIndexThatNamesNoTeamIsReportedAndHarmsNothing) {
  struct Case {
    MatchState state;
    const char* entry;
  };
  const Case cases[] = {
      {StateHasBall, "ERROR Assertion failed:Pitchcraft::pitchcraftUpdate attackingTeam"},
      {StateOutsideFindBall, "ERROR Assertion failed:Game::gameUpdate StateOutsideFindBall"},
      {StateMustServe, "WARNING StateMustServe teamIdxWithBall=5 names no team"},
      {StateGoalKeeperHasBall, "WARNING State_GoalKeeperHasBall teamIdxWithBall=5 names no team"},
      {StateMadeGoalPositionPlayers, "WARNING StateMadeGoal_PositionPlayers teamIdxWithBall=5 names no team"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    logOpen(game);
    game.state = c.state;
    game.teamIdxWithBall = 5;
    game.playerIdxWithBall = -1;
    EXPECT_EQ(step(), 0);
    EXPECT_TRUE(logged(c.entry));
  }
}
