/*
 * Runs single steps of pitchcraftUpdate on a record prepared by hand and checks what each leaves
 * in the record and the log. Together the tests pin the order inside a step: the reset key, the
 * ball at the holder's feet, the speed estimate, the pause, the end-of-match test, the code of the
 * current state, and last the step end, which clears the keys and renews the ball history. Later
 * parts rely on what earlier ones wrote, so moving one changes results here. The match set-up
 * ignores the pause and the end test, and an unknown state returns before the step end.
 */
#include "match/update.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bridge/exports.h"
#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"
#include "support/pitch_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// Each test starts from a pitch that is already laid out, so a step can run in any state without
// the match set-up having run first.
class UpdateTest : public PitchTest {
protected:
  void SetUp() override {
    PitchTest::SetUp();
    setUpPitch();
  }
};

TEST_F(UpdateTest, EveryStepClearsTheResetWordCountsAndRenewsTheBallHistory) {
  game.state = StateNoTeamHasBall;
  game.stepResetWord = 9;
  // The unnamed bit 0x01 is included to show that the step end clears the whole word and not just
  // the keys it knows.
  game.keyFlags = KeyPass | KeyDump | 0x01;
  game.stepCounter = 7;
  game.estimateCounter = 2;
  game.timer = 100;
  game.lastTime = 40;
  // With the history kept, lastBallX and lastBallY do not follow the ball here, so the checks
  // below prove that the step itself copied them.
  ballAt(3.0f, 4.0f, BallHistory::Kept);

  EXPECT_EQ(pitchcraftUpdate(), 0);

  EXPECT_EQ(game.stepResetWord, 0);
  EXPECT_EQ(game.stepCounter, 8);
  EXPECT_EQ(game.estimateCounter, 3);
  EXPECT_EQ(game.lastBallX, 3.0f);
  EXPECT_EQ(game.lastBallY, 4.0f);
  EXPECT_EQ(game.lastTime, 100);
  EXPECT_EQ(game.keyFlags, 0u);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"StateNoTeamHasBall"});
}

TEST_F(UpdateTest, EverySixthStepEstimatesTheBallSpeedOverTheLastStep) {
  struct Case {
    const char* name;
    int32_t counter, timer, lastTime;
    float speedAfter;
    int32_t counterAfter;
  };
  // The ball moved 5 since the last step; the speed before was 2.
  const Case cases[] = {
      {"the sixth step", 5, 100, 0, (5.0f * 1000.0f / 100.0f + 2.0f) * 0.5f, 0},
      {"no time passed counts as 1 ms", 5, 100, 100, (5.0f * 1000.0f + 2.0f) * 0.5f, 0},
      {"the fifth step", 4, 100, 0, 2.0f, 5},
      {"a counter the host set high", 1000, 100, 0, (5.0f * 1000.0f / 100.0f + 2.0f) * 0.5f, 0},
      {"a clock that wraps", 5, INT_MIN, INT_MAX, (5.0f * 1000.0f + 2.0f) * 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.state = StateNoTeamHasBall;
    game.estimateCounter = c.counter;
    game.timer = c.timer;
    game.lastTime = c.lastTime;
    // A step is paused while timer is below stateTimeout. The lowest possible value rules that out
    // even for the row whose timer is INT_MIN.
    game.stateTimeout = INT_MIN;
    game.lastBallX = 0.0f;
    game.lastBallY = 0.0f;
    ballAt(3.0f, 4.0f, BallHistory::Kept);
    game.ballSpeed = 2.0f;
    game.ballEstX = 1.0f;
    game.ballEstY = -2.0f;
    pitchcraftUpdate();
    // The new speed is the mean of the old one and the distance per second. For the first row that
    // is 5 * 1000 / 100 = 50, and (50 + 2) / 2 = 26. When the clock wraps from INT_MAX to INT_MIN
    // the 32-bit difference is 1, so that row gives the same 2501 as the row where no time passed.
    EXPECT_EQ(game.ballSpeed, c.speedAfter);
    // A counter of 5 or more triggers the estimate and returns to 0, so a value of 1000 recovers
    // within one step.
    EXPECT_EQ(game.estimateCounter, c.counterAfter);
    const bool estimated = c.counterAfter == 0;
    // The estimated position is also a mean of old estimate and ball: (1 + 3) / 2 = 2 and (-2 + 4)
    // / 2 = 1. On other steps it stays as it was.
    EXPECT_EQ(game.ballEstX, estimated ? 2.0f : 1.0f);
    EXPECT_EQ(game.ballEstY, estimated ? 1.0f : -2.0f);
  }
}

TEST_F(UpdateTest, TheBallIsPutAtTheHoldersFeet) {
  struct Case {
    float heading, holdDistance, ballX, ballY;
  };
  // The holder, player 4 of team 1, stands at (10, 20).
  const Case cases[] = {
      {0.0f, 1.0f, 10.0f, 21.0f},
      {90.0f, 1.0f, 9.0f, 20.0f},
      {180.0f, 1.0f, 10.0f, 19.0f},
      {-90.0f, 2.0f, 12.0f, 20.0f},
      {45.0f, 1.0f, 10.0f - std::sqrt(0.5f), 20.0f + std::sqrt(0.5f)},
  };
  // The ball goes to x - sin(heading) * distance and y + cos(heading) * distance. For heading -90
  // and distance 2 the sine is -1, so x becomes 10 + 2 = 12 and y stays 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    possession(1, 4, Ball::Stays, StateNoTeamHasBall);
    place(1, 4, 10.0f, 20.0f, Target::Kept, c.heading);
    game.ballHoldDistance = c.holdDistance;
    ballAt(-5.0f, -5.0f, BallHistory::Kept);
    // Both flags start opposite to the expected result, so the step has to write them. Placing the
    // ball at a player's feet also cancels a kick still pending.
    game.ballControlled = 0;
    game.kickBall = 1;
    pitchcraftUpdate();
    EXPECT_NEAR(game.ballX, c.ballX, 1e-5f);
    EXPECT_NEAR(game.ballY, c.ballY, 1e-5f);
    EXPECT_EQ(game.ballControlled, 1);
    EXPECT_EQ(game.kickBall, 0);
  }
}

TEST_F(UpdateTest, AHolderWhoNamesNoPlayerIsReportedAndTheBallIsLeftAlone) {
  struct Case {
    int32_t playersPerTeam, team, playerIdx;
  };
  // The row {3, 1, 5} names a slot that exists but is not in play with 3 a side. In {0, 0, 1} the
  // count 0 is treated as 1, which leaves player 0 alone. A player index of -1 is absent because
  // it means that nobody holds the ball, which is no error.
  const Case cases[] = {{11, 2, 3}, {11, -1, 3}, {11, INT_MIN, 3}, {11, 0, 11}, {11, 1, INT_MAX}, {3, 1, 5}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.playersPerTeam << " players, team " << c.team << " player " << c.playerIdx);
    logOpen(game);
    game.playersPerTeam = c.playersPerTeam;
    possession(c.team, c.playerIdx, Ball::Stays, StateNoTeamHasBall);
    ballAt(-5.0f, -6.0f, BallHistory::Kept);
    game.ballControlled = 0;
    game.kickBall = 1;
    game.keyFlags = KeyDump;
    EXPECT_EQ(pitchcraftUpdate(), 0);
    EXPECT_TRUE(logged("ERROR Assertion failed:Pitchcraft::pitchcraftUpdate pWithBall"));
    EXPECT_EQ(game.ballX, -5.0f);
    EXPECT_EQ(game.ballY, -6.0f);
    EXPECT_EQ(game.ballControlled, 0);
    EXPECT_EQ(game.kickBall, 1);
    EXPECT_EQ(game.keyFlags, 0u) << "the step went on to its end";
  }
}

// The reset tests pause the step, so that no state runs after the frame.
TEST_F(UpdateTest, TheResetKeyGivesTeam0sControlledPlayerTheBallAtOnceEvenDuringAPause) {
  game.state = StateFinished;  // from any state
  // An end mode without a rule keeps the end-of-match test out of the result.
  game.gameEndMode = 99;
  game.controlledActor = 2;
  game.controlMode = 0;
  game.savedControlMode = 3;
  place(0, 2, 10.0f, 20.0f, Target::Kept, 0.0f);
  // The reset must replace this far-off history with the ball's place before the move, or the
  // speed below would be measured from (-50, -50).
  game.lastBallX = -50.0f;
  game.lastBallY = -50.0f;
  ballAt(0.0f, 0.0f, BallHistory::Kept);
  game.estimateCounter = 5;  // the speed estimate of this step sees the reset's ball history
  // The timer is below stateTimeout, so the step is paused. The reset, the ball placement and the
  // speed estimate still run.
  game.timer = 1000;
  game.stateTimeout = 2000;
  game.lastTime = 0;
  game.ballSpeed = 0.0f;
  game.infoLevel = 1;
  game.keyFlags = KeyReset;

  EXPECT_EQ(pitchcraftUpdate(), 0);

  EXPECT_EQ(game.state, StateHasBall);
  EXPECT_EQ(game.teamIdxWithBall, 0);
  EXPECT_EQ(game.playerIdxWithBall, 2);
  EXPECT_EQ(game.controlMode, 3);
  EXPECT_EQ(game.ballX, 10.0f);
  EXPECT_EQ(game.ballY, 21.0f);
  // The ball jumps from (0, 0) to the feet at (10, 21), about 23.26 in 1000 ms. The mean with the
  // old speed of 0 is about 11.63.
  EXPECT_EQ(game.ballSpeed, distance2D(0.0f, 0.0f, 10.0f, 21.0f) * 1000.0f / 1000.0f * 0.5f);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"Pressed Reset."});
}

TEST_F(UpdateTest, AResetForAControlledActorWhoNamesNoPlayerResumesWithAFreeBall) {
  struct Case {
    int32_t playersPerTeam, controlledActor;
  };
  // Index 3 with 3 a side is the first one out of range, since the players are numbered 0 to 2.
  const Case cases[] = {{11, -1}, {11, 11}, {11, INT_MIN}, {3, 5}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.playersPerTeam << " players, controlledActor " << c.controlledActor);
    logOpen(game);
    game.stateTimeout = game.timer + 1;
    game.playersPerTeam = c.playersPerTeam;
    game.controlledActor = c.controlledActor;
    possession(1, 2, Ball::Stays, StateInitPositions);
    ballAt(-5.0f, -6.0f, BallHistory::Kept);
    game.keyFlags = KeyReset;
    EXPECT_EQ(pitchcraftUpdate(), 0);
    EXPECT_EQ(game.state, StateHasBall);
    EXPECT_EQ(game.teamIdxWithBall, 0);
    // The reset goes through without a holder, so the ball stays where it lies instead of being
    // placed at the feet of a player not in play.
    EXPECT_EQ(game.playerIdxWithBall, -1);
    EXPECT_EQ(game.ballX, -5.0f);
    EXPECT_EQ(logEntries(), (std::vector<std::string>{"WARNING Pressed Reset with controlledActor=" +
                                                          std::to_string(c.controlledActor) + ", which names no player",
                                                      "Pressed Reset."}));
  }
}

TEST_F(UpdateTest, APausedStepPlacesTheBallAndEndsButRunsNoState) {
  game.timer = 100;
  game.stateTimeout = 200;
  // This state suits the test because running it clears teamIdxWithBall to -1, so an index still
  // at 0 proves that it was skipped.
  possession(0, 3, Ball::Stays, StateInitPositions);
  place(0, 3, 1.0f, 1.0f, Target::Kept, 0.0f);
  game.keyFlags = KeyPass;
  game.stepCounter = 0;

  EXPECT_EQ(pitchcraftUpdate(), 0);

  EXPECT_EQ(game.state, StateInitPositions);
  EXPECT_EQ(game.teamIdxWithBall, 0) << "StateInitPositions did not run";
  EXPECT_EQ(game.ballY, 2.0f);
  EXPECT_EQ(game.stepCounter, 1);
  EXPECT_EQ(game.keyFlags, 0u);
  // The step end runs during a pause too. The history therefore stays current, and the first speed
  // estimate after the pause does not span all of it.
  EXPECT_EQ(game.lastBallY, 2.0f);
  EXPECT_EQ(game.lastTime, 100);
  EXPECT_TRUE(logEntries().empty());

  game.timer = 200;  // the pause is over when timer reaches stateTimeout
  pitchcraftUpdate();
  EXPECT_EQ(game.teamIdxWithBall, -1);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"StateInitPositions"});
}

TEST_F(UpdateTest, TheMatchIsSetUpEvenDuringAPause) {
  // This puts the record in StateInitGame, the one state that runs although timer is below
  // stateTimeout. Otherwise a leftover timeout could hold back the start of a match.
  pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
  game.timer = 100;
  game.stateTimeout = 5000;  // the host may leave any value here
  EXPECT_EQ(pitchcraftUpdate(), 0);
  EXPECT_EQ(game.state, StateInitPositions);
  EXPECT_EQ(game.timer, 0);
}

TEST_F(UpdateTest, TheMatchEndsByTimeOrByGoals) {
  struct Case {
    int32_t mode, timer, goals0, goals1;
    bool over;
  };
  // Modes 0, 1 and 2 end the match once the timer exceeds 480000, 300000 or 180000 ms, whatever
  // the score. Modes 3, 4 and 5 end it as soon as either team has 8, 5 or 3 goals, whatever the
  // time. Any other mode tried here has no end.
  const Case cases[] = {
      {0, 480000, 0, 0, false},     {0, 480001, 0, 0, true},   {1, 300000, 9, 9, false},  {1, 300001, 0, 0, true},
      {2, 180000, 0, 0, false},     {2, 180001, 0, 0, true},   {3, INT_MAX, 7, 7, false}, {3, 0, 8, 0, true},
      {3, 0, 0, 8, true},           {4, INT_MAX, 4, 4, false}, {4, 0, 5, 0, true},        {4, 0, 0, 5, true},
      {5, INT_MAX, 2, 2, false},    {5, 0, 3, 0, true},        {5, 0, 0, 3, true},        {6, INT_MAX, 99, 99, false},
      {-1, INT_MAX, 99, 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " timer " << c.timer << " goals " << c.goals0 << ":"
                                      << c.goals1);
    game.gameEndMode = c.mode;
    game.timer = c.timer;
    game.goals0 = c.goals0;
    game.goals1 = c.goals1;
    game.state = StateInitPositions;
    EXPECT_EQ(isMatchOver(game), c.over);
    // Before the set-up, timer and goals may still hold the values of the previous match, and
    // init() is what zeroes them. An end test here would finish the new match before it began.
    game.state = StateInitGame;
    EXPECT_FALSE(isMatchOver(game));
  }
}

TEST_F(UpdateTest, TheEndTestRunsBeforeTheDispatchInEveryStateButTheSetUp) {
  // The unknown state 4 is in the list on purpose: the end test comes first, so the match finishes
  // and no warning about the state appears.
  for (int32_t state :
       std::initializer_list<int32_t>{StateInitPositions, StateNoTeamHasBall, StateCancelled, StateHasBall,
                                      StateMustServe, StateMadeGoal, StateGoalKeeperHasBall, 4}) {
    SCOPED_TRACE(state);
    logOpen(game);
    game.state = state;
    game.gameEndMode = 0;
    game.timer = 480001;
    game.stateTimeout = 0;
    EXPECT_EQ(pitchcraftUpdate(), 0);
    EXPECT_EQ(game.state, StateFinished);
    // One entry; the log drops it as a repeat after the first case.
    EXPECT_EQ(game.logCounter, 1);
    if (state == StateInitPositions) {
      EXPECT_EQ(logEntries(), std::vector<std::string>{"StateFinished"});
    }
  }

  // A reset in a finished match: the end test of the same step finishes it again.
  logOpen(game);
  game.controlledActor = 1;
  // The reset sets StateHasBall and names the holder. The end test then overwrites only the state,
  // so the holder remains.
  game.keyFlags = KeyReset;
  pitchcraftUpdate();
  EXPECT_EQ(game.state, StateFinished);
  EXPECT_EQ(game.playerIdxWithBall, 1);
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"Pressed Reset.", "StateFinished"}));
}

TEST_F(UpdateTest, AnUnknownStateIsWarnedAndSkipsTheStepEnd) {
  for (int32_t state : {4, 10, -1, 16, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(state);
    logOpen(game);
    game.state = state;
    // A mode without an end rule lets the step get as far as the dispatch, where the state is
    // rejected.
    game.gameEndMode = 99;
    game.keyFlags = KeyDump;
    game.lastBallX = 7.0f;
    game.lastTime = 5;
    game.timer = 10;
    ballAt(1.0f, 1.0f, BallHistory::Kept);
    // The return value 1 marks the rejected state. The step returns at that point, so the pressed
    // keys, the ball history and lastTime keep the values set above.
    EXPECT_EQ(pitchcraftUpdate(), 1);
    EXPECT_EQ(game.state, state);
    EXPECT_EQ(game.keyFlags, KeyDump);
    EXPECT_EQ(game.lastBallX, 7.0f);
    EXPECT_EQ(game.lastTime, 5);
    EXPECT_EQ(logEntries(),
              std::vector<std::string>{"WARNING Pitchcraft::pitchcraftUpdate unknown state:" + std::to_string(state)});
  }

  // While paused no state runs, a state of no meaning included.
  game.state = 4;
  // The pause is tested before the dispatch, so the same state now gives 0 and the step end clears
  // the keys.
  game.stateTimeout = 100;
  EXPECT_EQ(pitchcraftUpdate(), 0);
  EXPECT_EQ(game.keyFlags, 0u);
}

TEST_F(UpdateTest, TheSetUpStepReturnsTheSetUpsCodeAndMovesOnWhateverItWas) {
  struct Case {
    float fieldAngle;
    int32_t errorLevel, code;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {0.0f, 3, 0, {"pitchcraftInit called", "StateInitGame", "Game::init() called\n"}},
      {90.0f,
       2,
       10,
       {"pitchcraftInit called", "StateInitGame", "Game::init() called\n", "ERROR Game::init() failed:10\n",
        "ERROR pitchcraftUpdate() err:10"}},
      {90.0f,
       1,
       10,
       {"pitchcraftInit called", "StateInitGame", "Game::init() called\n", "ERROR Game::init() failed:10\n"}},
  };
  // The failure code 10 is returned in both failing rows. The error level only decides how much is
  // logged: level 1 keeps the entry from init(), and level 2 adds the one from pitchcraftUpdate.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.fieldAngle << " errorLevel " << c.errorLevel);
    logOpen(game);
    game.errorLevel = c.errorLevel;
    pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, c.fieldAngle, 40.0f, 25.0f);
    EXPECT_EQ(pitchcraftUpdate(), c.code);
    // The state moves on even after a failure, so the next step does not repeat the set-up.
    EXPECT_EQ(game.state, StateInitPositions);
    EXPECT_EQ(logEntries(), c.log);
  }
}

TEST_F(UpdateTest, KickOffPlacementEndsWhenBothGoalkeepersAreInTheirGoals) {
  struct Case {
    const char* name;
    float keeper0Y, keeper1Y;
    bool kickOff;
  };
  // The goal lines are at y = -40 and 40, and a keeper counts as in goal up to 3 away, so 37 is
  // just in and 36.9 just out.
  const Case cases[] = {
      {"both in goal", -37.0f, 37.0f, true},
      {"team 0's out", -36.9f, 37.0f, false},
      {"team 1's out", -37.0f, 36.9f, false},
      {"team 0's at no position", kNaN, 37.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The placement state drops any earlier holder. After the step the team is -1, or 0 if the
    // kick-off came.
    possession(1, 3, Ball::Stays, StateInitPositions);  // whatever was held before
    place(0, 0, 0.0f, c.keeper0Y, Target::Kept);
    place(1, 0, 0.0f, c.keeper1Y, Target::Kept);
    for (int t = 0; t < kTeams; ++t) {
      for (int i = 1; i < kPlayerSlots; ++i) {
        // The field players stand 4 apart, from x = -16 for player 1 to x = 20 for player 10, each
        // team in a row in its own half.
        place(t, i, -20.0f + 4.0f * static_cast<float>(i), t == 0 ? -30.0f : 30.0f, Target::Kept);
      }
    }
    seedRandom(game, 5u);
    EXPECT_EQ(pitchcraftUpdate(), 0);
    EXPECT_EQ(game.state, c.kickOff ? StateHasBall : StateInitPositions);
    EXPECT_EQ(game.teamIdxWithBall, c.kickOff ? 0 : -1);
    EXPECT_EQ(game.playerIdxWithBall, -1);
    // This number shows how far the step advanced the generator. It is compared with the one that
    // follows 2 * 2 * 10 = 40 draws from the same seed: two draws for each of ten field players in
    // two teams. A change in the number of draws would alter how a seeded match replays.
    const int next = nextRandom(game);
    seedRandom(game, 5u);
    for (int i = 0; i < 2 * 2 * 10; ++i) nextRandom(game);  // one trial for each field player of both teams
    EXPECT_EQ(next, nextRandom(game));
  }
}

TEST_F(UpdateTest, TheStatesThatOnlyLogTheirName) {
  struct Case {
    int32_t state;
    const char* name;
  };
  const Case cases[] = {
      {StateNoTeamHasBall, "StateNoTeamHasBall"}, {StateFinished, "StateFinished"}, {StateCancelled, "StateCancelled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logOpen(game);
    game.gameEndMode = 99;
    possession(0, 2, Ball::Stays, c.state);
    place(0, 2, 5.0f, 5.0f, Target::Kept, 180.0f);
    // The copy of the whole record lets the loop below show that these states leave the target of
    // every player slot untouched.
    const Game before = game;
    EXPECT_EQ(pitchcraftUpdate(), 0);
    EXPECT_EQ(logEntries(), std::vector<std::string>{c.name});
    EXPECT_EQ(game.state, c.state);
    EXPECT_EQ(game.teamIdxWithBall, 0);
    EXPECT_EQ(game.playerIdxWithBall, 2);
    // The holder at (5, 5) has heading 180, whose cosine is -1, so the ball lies at y = 5 - 1 = 4.
    EXPECT_NEAR(game.ballY, 4.0f, 1e-6f) << "the ball still follows its holder";
    for (int t = 0; t < kTeams; ++t) {
      for (int i = 0; i < kPlayerSlots; ++i) {
        EXPECT_EQ(game.team[t].players[i].targetX, before.team[t].players[i].targetX);
        EXPECT_EQ(game.team[t].players[i].targetY, before.team[t].players[i].targetY);
      }
    }
  }
}

TEST_F(UpdateTest, SwitchTeamWithBallTogglesOnlyATeam) {
  struct Case {
    int32_t before, after;
  };
  // Only 0 and 1 are swapped. The value -1 for no team and any other value stay, so a switch
  // cannot turn a free ball into one held by a team.
  const Case cases[] = {{0, 1}, {1, 0}, {-1, -1}, {2, 2}, {INT_MIN, INT_MIN}};
  for (const Case& c : cases) {
    game.teamIdxWithBall = c.before;
    switchTeamWithBall(game);
    EXPECT_EQ(game.teamIdxWithBall, c.after) << c.before;
  }
}

TEST_F(UpdateTest, PositionsOfNoValueCrashNothing) {
  const float kInf = std::numeric_limits<float>::infinity();
  for (float bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    // The set-up itself gets valid numbers. Only the ball and, later, the players receive the bad
    // value.
    pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
    game.ballX = bad;
    game.ballY = bad;
    pitchcraftUpdate();  // the set-up
    // Twenty steps in a row include at least three speed estimates, which come on every sixth
    // step, so that arithmetic meets the bad values as well.
    for (int step = 0; step < 20; ++step) {
      // The values are written again before each step, so whatever the previous step made of them
      // does not matter.
      for (Team& t : game.team) {
        for (Player& p : t.players) {
          p.x = bad;
          p.y = -bad;
          p.heading = bad;
        }
      }
      game.ballX = bad;
      game.timer += 50;
      pitchcraftUpdate();
    }
    EXPECT_EQ(game.state, StateInitPositions) << "no goalkeeper of no position is in his goal";

    // A holder of no position or heading.
    possession(0, 1, Ball::Stays, StateNoTeamHasBall);
    EXPECT_EQ(pitchcraftUpdate(), 0);
    // The ball takes the holder's bad position. The step passes it on without an error, because
    // the holder's indices are valid.
    EXPECT_FALSE(std::isfinite(game.ballX));
  }
}
