// The report's figures from what the host sees: frames made up by hand, step by step.
#include <gtest/gtest.h>

#include <fstream>

#include "sim/output/report.h"
#include "sim_support.h"

using namespace pitchhost;
using sim::ReportBuilder;

namespace {

// Writes frames as the driver would after each step; every frame lasts 100 ms.
class Match {
public:
  Match() : builder(setupFor()) {}
  static MatchSetup setupFor() {
    MatchSetup s;
    s.playersPerTeam = 6;
    return s;
  }

  void hold(int team, int player) {
    out.teamIdxWithBall = team;
    out.playerIdxWithBall = player;
    out.kickBall = 0;
    step();
  }
  // A kick from (x, y) toward (tx, ty) with `factor` times the way; a pass names its receiver,
  // whose target the library sets to the aim point.
  void kick(int team, int kicker, float x, float y, float tx, float ty, float factor, int receiver = -1) {
    out.teamIdxWithBall = team;
    out.playerIdxWithBall = -1;
    out.ballX = x;
    out.ballY = y;
    out.kickX = (tx - x) * factor;
    out.kickY = (ty - y) * factor;
    out.kickZ = 2.0f;
    out.kickBall = 1;
    out.players[team][kicker].role = kRolePassedBall;
    if (receiver >= 0) {
      out.players[team][receiver].role = kRoleReceiveBall;
      out.players[team][receiver].targetX = tx;
      out.players[team][receiver].targetY = ty;
    }
    step(true);
  }
  void fly(int frames = 3) {
    for (int i = 0; i < frames; ++i) step();
  }
  void state(int32_t s) {
    out.state = s;
    step();
  }
  void step(bool newKick = false) {
    FrameInfo f;
    f.frame = frame++;
    f.timer = static_cast<int32_t>(f.frame * 100);
    f.dtMs = 100;
    f.stateBefore = previousState;
    f.out = out;
    f.newKick = newKick;
    f.kickCarriedOut = newKick;
    builder.onFrame(f);
    previousState = out.state;
    for (auto& team : out.players)
      for (auto& p : team) p.role = kRoleNoRole;
  }
  sim::Json report() {
    builder.finish(true, "test");
    return builder.json(sim::Json::object(), sim::Json::object());
  }

  ReportBuilder builder;
  StepOutputs out;
  int32_t previousState = kStateHasBall;
  int64_t frame = 0;
};

}  // namespace

TEST(Report, PassesCompletedAndIntercepted) {
  Match m;
  m.out.state = kStateHasBall;
  m.hold(0, 3);
  m.kick(0, 3, 0.0f, 0.0f, 10.0f, 12.0f, 1.7f, 5);
  m.fly();
  m.hold(0, 5);  // completed
  m.kick(0, 5, 10.0f, 12.0f, -8.0f, 20.0f, 1.8f, 2);
  m.fly();
  m.hold(1, 4);  // intercepted: not a tackle, nobody held it
  m.kick(1, 4, 0.0f, 0.0f, 5.0f, 5.0f, 1.7f, 3);
  m.fly();
  // Taken by team 0 and kicked on within one step: no holder between the two kicks.
  m.kick(0, 2, 4.0f, 4.0f, 20.0f, 30.0f, 1.7f, 6);
  m.fly();
  m.kick(0, 6, 20.0f, 30.0f, 10.0f, 35.0f, 1.7f, 1);  // team 0 again: completed
  const auto& t = m.builder.teams();
  EXPECT_EQ(t[0].passes, 4);
  EXPECT_EQ(t[0].passesCompleted, 2);
  EXPECT_EQ(t[0].passesIntercepted, 1);
  EXPECT_EQ(t[0].shots, 0);
  EXPECT_EQ(t[1].passesIntercepted, 1);
  EXPECT_EQ(t[1].tackles, 0);
  EXPECT_EQ(t[0].tackles, 0);
  sim::Json r = m.report();
  EXPECT_DOUBLE_EQ(r["teams"][0]["passCompletion"].get<double>(), 0.5);
}

TEST(Report, ShotsOnGoalGoalsAndCatches) {
  Match m;
  const float goal1 = 52.5f;  // team 0 attacks the goal at +Y
  m.out.state = kStateHasBall;
  m.hold(0, 4);
  m.kick(0, 4, 2.0f, 35.0f, 1.5f, goal1, 2.0f);  // a shot: aimed on the goal line, inside the posts
  m.fly();
  m.out.state = kStateGoalKeeperHasBall;  // team 1's goalkeeper takes it
  m.hold(1, 0);
  m.out.state = kStateHasBall;
  m.hold(0, 2);
  m.kick(0, 2, -3.0f, 40.0f, -2.0f, goal1, 2.0f);
  m.fly();
  m.out.goals[0] = 1;
  m.state(kStateMadeGoal);
  m.kick(1, 3, 0.0f, -30.0f, 20.0f, -52.5f, 2.0f);  // wide of the posts: a pass into space
  m.fly();

  const auto& t = m.builder.teams();
  EXPECT_EQ(t[0].shots, 2);
  EXPECT_EQ(t[0].shotsOnGoal, 2);
  EXPECT_EQ(t[0].goals, 1);
  EXPECT_EQ(t[1].catches, 1);
  EXPECT_EQ(t[1].shots, 0);
  EXPECT_EQ(t[1].passes, 1);
  ASSERT_EQ(m.builder.goals().size(), 1u);
  const sim::Goal& g = m.builder.goals()[0];
  EXPECT_EQ(g.team, 0);
  EXPECT_EQ(g.scorer, 2);
  EXPECT_EQ(g.scorerTeam, 0);
  EXPECT_EQ(g.kind, "shot");
  EXPECT_EQ(g.timeMs, 1100);
}

TEST(Report, AnOwnGoalIsCreditedToTheOtherTeam) {
  Match m;
  m.out.state = kStateHasBall;
  m.hold(1, 3);  // team 1's player carries the ball into his own goal
  m.hold(1, 3);
  m.out.playerIdxWithBall = -1;
  m.out.goals[0] = 1;
  m.state(kStateMadeGoal);
  ASSERT_EQ(m.builder.goals().size(), 1u);
  EXPECT_EQ(m.builder.goals()[0].team, 0);
  EXPECT_EQ(m.builder.goals()[0].scorerTeam, 1);
  EXPECT_EQ(m.builder.goals()[0].kind, "dribble");
  EXPECT_TRUE(m.report()["goals"][0]["ownGoal"].get<bool>());
}

TEST(Report, TacklesRestartsAndOffsides) {
  Match m;
  m.out.state = kStateHasBall;
  m.hold(0, 3);
  m.hold(1, 2);  // taken from the holder: a tackle
  m.hold(1, 2);
  // Out over the touch line while team 1 had it: a throw-in for team 0.
  m.out.ballX = 40.0f;
  m.out.ballY = 10.0f;
  m.out.playerIdxWithBall = -1;
  m.state(kStateOutside);
  m.state(kStateOutsideFindBall);
  m.out.state = kStateHasBall;
  m.hold(0, 1);
  // Out over team 1's goal line while team 0 had it: a corner for team 1.
  m.out.ballX = 3.0f;
  m.out.ballY = 60.0f;
  m.out.playerIdxWithBall = -1;
  m.state(kStateOutside);
  m.out.state = kStateHasBall;
  m.hold(0, 1);
  m.state(kStateOffside);  // team 0's pass was offside
  m.out.teamIdxWithBall = 1;
  m.out.playerIdxWithBall = 1;
  m.state(kStateHasBall);  // the free kick: not a tackle

  const auto& t = m.builder.teams();
  EXPECT_EQ(t[1].tackles, 1);
  EXPECT_EQ(t[0].tackles, 0);
  EXPECT_EQ(t[0].throwIns, 1);
  EXPECT_EQ(t[1].corners, 1);
  EXPECT_EQ(t[0].corners + t[1].throwIns, 0);
  EXPECT_EQ(t[0].offsides, 1);
}

TEST(Report, StatesTransitionsAndPossession) {
  Match m;
  m.out.state = kStateInitGame;
  m.previousState = kStateInitGame;
  m.state(kStateInitGame);
  m.state(kStateInitPositions);
  m.out.state = kStateHasBall;
  for (int i = 0; i < 6; ++i) m.hold(0, 1);
  for (int i = 0; i < 2; ++i) m.hold(1, 1);
  m.state(4);  // a value that names no state
  m.state(kStateFinished);
  sim::Json r = m.report();
  EXPECT_EQ(r["states"]["StateHasBall"]["timeMs"].get<int>(), 800);
  EXPECT_EQ(r["states"]["StateHasBall"]["longestMs"].get<int>(), 800);
  EXPECT_EQ(r["states"]["state 4"]["timeMs"].get<int>(), 100);
  EXPECT_DOUBLE_EQ(r["teams"][0]["possession"].get<double>(), 0.75);
  std::map<std::string, bool> seen;
  for (const auto& t : r["transitions"])
    seen[t["from"].get<std::string>() + ">" + t["to"].get<std::string>()] = t["known"];
  EXPECT_TRUE(seen.at("StateInitGame>StateInitPositions"));
  EXPECT_TRUE(seen.at("StateInitPositions>StateHasBall"));
  EXPECT_FALSE(seen.at("StateHasBall>state 4"));
  EXPECT_TRUE(seen.at("(any)>StateFinished")) << "an end that no goal caused is the end rule";
}

TEST(Report, ReadsTheLogsNumberedEntries) {
  simtest::fs::path file = simtest::fs::temp_directory_path() / ("pitchcraft-report-log-" + simtest::uniqueSuffix());
  {
    std::ofstream out(file, std::ios::binary);
    out << "1: Pitchcraft 1.0 banner\r\n\r\n"
           "2: WARNING Pitchcraft::pitchcraftUpdate unknown state:4\r\n\r\n"
           "3: ERROR pitchcraftUpdate() err:12\r\n\r\n"
           "5: ERROR pitchcraftUpdate() err:12\r\n\r\n"
           "6: ERROR Assertion failed:Team::updateTargets invalid game.controlledActor.\r\n\r\n"
           "7: a message\r\nof two lines\r\n\r\n";
  }
  sim::LogSummary s = sim::summarizeLog(file);
  simtest::fs::remove(file);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.entries, 6);
  EXPECT_EQ(s.warnings, 1);
  EXPECT_EQ(s.errors, 3);
  EXPECT_EQ(s.assertions, 1);
  EXPECT_EQ(s.stepCodes.at(12), 2);
  EXPECT_EQ(s.problems.at("WARNING Pitchcraft::pitchcraftUpdate unknown state:4"), 1);
  EXPECT_FALSE(sim::summarizeLog("/nonexistent/Pitchcraft.log").found);
}
