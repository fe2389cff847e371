// The report's figures from what the host sees: frames made up by hand, step by step.
#include <gtest/gtest.h>

#include <regex>

#include "host/report.h"

using namespace pitchhost;

namespace {

// The factor of the computer's kicks that the report tells them apart by: a shot goes with 2.0
// times the way to its aim point on the goal line, a pass with 1.7 times the way to its
// receiver's new target (any factor but the shot's is a pass's).
constexpr float kShotFactor = 2.0f;
constexpr float kPassFactor = 1.7f;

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
  // The person steers `player` of team 0 and kicks with KeyPass, as the library lets him.
  void steer(int player) {
    out.controlMode = 2;
    out.controlledActor = player;
  }
  void personKick(float x, float y, float tx, float ty, float factor, int receiver = -1) {
    keys = kKeyPass;
    kick(0, out.controlledActor, x, y, tx, ty, factor, receiver);
    keys = 0;
  }
  void step(bool newKick = false) {
    FrameInfo f;
    f.frame = frame++;
    f.timer = static_cast<int32_t>(f.frame * 100);
    f.dtMs = 100;
    f.keyFlags = keys;
    f.stateBefore = previousState;
    f.out = out;
    f.newKick = newKick;
    f.kickCarriedOut = newKick;
    builder.onFrame(f);
    previousState = out.state;
    for (auto& team : out.players)
      for (auto& p : team) p.role = kRoleNoRole;
  }
  Json report() {
    builder.finish(true, "test");
    const Json options = {{"players", 6}, {"endRule", "3 minutes"}, {"teams", "test"}, {"mode", "direct"}, {"seed", 1},
                          {"fps", 10},    {"formationOnly", false}};
    return builder.json(options, Json::object());
  }

  ReportBuilder builder;
  StepOutputs out;
  uint32_t keys = 0;
  int32_t previousState = kStateHasBall;
  int64_t frame = 0;
};

}  // namespace

TEST(Report, PassesCompletedAndIntercepted) {
  Match m;
  m.out.state = kStateHasBall;
  m.hold(0, 3);
  m.kick(0, 3, 0.0f, 0.0f, 10.0f, 12.0f, kPassFactor, 5);
  m.fly();
  m.hold(0, 5);  // completed
  m.kick(0, 5, 10.0f, 12.0f, -8.0f, 20.0f, 1.8f, 2);
  m.fly();
  m.hold(1, 4);  // intercepted: not a tackle, nobody held it
  m.kick(1, 4, 0.0f, 0.0f, 5.0f, 5.0f, kPassFactor, 3);
  m.fly();
  // Taken by team 0 and kicked on within one step: no holder between the two kicks.
  m.kick(0, 2, 4.0f, 4.0f, 20.0f, 30.0f, kPassFactor, 6);
  m.fly();
  m.kick(0, 6, 20.0f, 30.0f, 10.0f, 35.0f, kPassFactor, 1);  // team 0 again: completed
  const auto& t = m.builder.teams();
  EXPECT_EQ(t[0].passes, 4);
  EXPECT_EQ(t[0].passesCompleted, 2);
  EXPECT_EQ(t[0].passesIntercepted, 1);
  EXPECT_EQ(t[0].shots, 0);
  EXPECT_EQ(t[1].passesIntercepted, 1);
  EXPECT_EQ(t[1].tackles, 0);
  EXPECT_EQ(t[0].tackles, 0);
  Json r = m.report();
  EXPECT_DOUBLE_EQ(r["teams"][0]["passCompletion"].get<double>(), 0.5);
}

TEST(Report, ShotsOnGoalGoalsAndCatches) {
  Match m;
  const float goal1 = 52.5f;  // team 0 attacks the goal at +Y
  m.out.state = kStateHasBall;
  m.hold(0, 4);
  m.kick(0, 4, 2.0f, 35.0f, 1.5f, goal1, kShotFactor);  // a shot: aimed on the goal line, inside the posts
  m.fly();
  m.out.state = kStateGoalKeeperHasBall;  // team 1's goalkeeper takes it
  m.hold(1, 0);
  m.out.state = kStateHasBall;
  m.hold(0, 2);
  m.kick(0, 2, -3.0f, 40.0f, -2.0f, goal1, kShotFactor);
  m.fly();
  m.out.goals[0] = 1;
  m.state(kStateMadeGoal);
  m.kick(1, 3, 0.0f, -30.0f, 20.0f, -52.5f, kShotFactor);  // wide of the posts: a pass into space
  m.fly();

  const auto& t = m.builder.teams();
  EXPECT_EQ(t[0].shots, 2);
  EXPECT_EQ(t[0].shotsOnGoal, 2);
  EXPECT_EQ(t[0].goals, 1);
  EXPECT_EQ(t[1].catches, 1);
  EXPECT_EQ(t[1].shots, 0);
  EXPECT_EQ(t[1].passes, 1);
  ASSERT_EQ(m.builder.goals().size(), 1u);
  const Goal& g = m.builder.goals()[0];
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

// How play stopped, by the record after the step: the kind, and whose ball it is next.
TEST(Report, RestartOfAFrame) {
  struct Case {
    const char* what;
    int32_t before, after;
    int32_t teamWithBall;
    float ballX, ballY;
    int32_t goals[2];
    RestartKind kind;
    int team;
  };
  const Case cases[] = {
      {"over a touch line", kStateHasBall, kStateOutside, 1, 35.0f, 10.0f, {0, 0}, RestartKind::ThrowIn, 0},
      {"over a goal line", kStateHasBall, kStateOutside, 0, 3.0f, 53.0f, {0, 0}, RestartKind::Corner, 1},
      {"over both at the corner", kStateHasBall, kStateOutside, 0, 35.0f, -53.0f, {0, 0}, RestartKind::Corner, 1},
      {"on the goal line", kStateHasBall, kStateOutside, 1, 35.0f, 52.5f, {0, 0}, RestartKind::Corner, 0},
      {"out, nobody's", kStateHasBall, kStateOutside, 7, 35.0f, 10.0f, {0, 0}, RestartKind::ThrowIn, -1},
      {"offside", kStateHasBall, kStateOffside, 0, 0.0f, 20.0f, {0, 0}, RestartKind::Offside, 1},
      {"a catch", kStateHasBall, kStateGoalKeeperHasBall, 1, 0.0f, -50.0f, {0, 0}, RestartKind::Goalkeeper, 1},
      {"a goal", kStateHasBall, kStateMadeGoal, 0, 0.0f, 53.0f, {1, 0}, RestartKind::Goal, 1},
      {"the goal that ends the match", kStateHasBall, kStateFinished, 1, 0.0f, -53.0f, {0, 1}, RestartKind::Goal, 0},
      {"the ball still out", kStateOutside, kStateOutsideFindBall, 0, 35.0f, 10.0f, {0, 0}, RestartKind::None, -1},
      {"open play", kStateHasBall, kStateHasBall, 0, 35.0f, 10.0f, {0, 0}, RestartKind::None, -1},
      {"the time is up", kStateHasBall, kStateFinished, 0, 0.0f, 0.0f, {0, 0}, RestartKind::None, -1},
  };
  const Pitch pitch;
  for (const Case& c : cases) {
    FrameInfo f;
    f.stateBefore = c.before;
    f.out.state = c.after;
    f.out.teamIdxWithBall = c.teamWithBall;
    f.out.ballX = c.ballX;
    f.out.ballY = c.ballY;
    f.out.goals[0] = c.goals[0];
    f.out.goals[1] = c.goals[1];
    const Restart r = restartOf(f, {0, 0}, pitch);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.team, c.team) << c.what;
  }
  EXPECT_STREQ(restartKindName(RestartKind::ThrowIn), "throwIn");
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
  Json r = m.report();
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

// A kick is a shot or a pass by where the ball goes. The computer's shot is aimed at the goal
// line with kShotFactor times the distance; the person's kick may carry any power the host gives
// it, so only its line counts.
TEST(Report, KicksAreShotsOrPassesByWhereTheBallGoes) {
  const float goal = 52.5f;  // team 0 attacks the goal at +Y; the posts are 3.66 m either side
  struct Case {
    const char* what;
    bool byPerson;
    float x, y, tx, ty, factor;
    bool toTeamMate;
    bool shot;
  };
  const Case cases[] = {
      {"the computer's shot", false, 2.0f, 35.0f, 1.5f, goal, kShotFactor, false, true},
      {"the computer's pass toward the goal", false, 2.0f, 35.0f, 1.5f, goal, kPassFactor, false, false},
      {"the computer's shot line, to a team-mate", false, 2.0f, 35.0f, 1.5f, goal, kShotFactor, true, false},
      {"the person's charged shot from 25 m", true, 2.0f, 27.5f, -1.0f, goal, 3.1f, false, true},
      {"the person's soft shot", true, 2.0f, 27.5f, -1.0f, goal, 0.4f, false, true},
      {"the person's shot inside the far post", true, 10.0f, 40.0f, 3.5f, goal, 1.8f, false, true},
      {"the person's kick wide of the post", true, 10.0f, 40.0f, 3.9f, goal, 1.8f, false, false},
      {"the person's kick toward the goal from his own half", true, 0.0f, -2.0f, 0.0f, goal, 5.0f, false, false},
      {"the person's kick away from the goal", true, 0.0f, 40.0f, 0.0f, 30.0f, 5.0f, false, false},
      {"the person's pass to a team-mate in front of the goal", true, 0.0f, 30.0f, 0.0f, 45.0f, 1.8f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m;
    m.out.state = kStateHasBall;
    m.steer(3);
    m.hold(0, 3);
    if (c.byPerson)
      m.personKick(c.x, c.y, c.tx, c.ty, c.factor, c.toTeamMate ? 5 : -1);
    else
      m.kick(0, 2, c.x, c.y, c.tx, c.ty, c.factor, c.toTeamMate ? 5 : -1);
    const TeamStats& team = m.builder.teams()[0];
    const PersonStats& person = m.builder.person();
    EXPECT_EQ(team.shots, c.shot ? 1 : 0);
    EXPECT_EQ(team.passes, c.shot ? 0 : 1);
    EXPECT_EQ(person.kicks, c.byPerson ? 1 : 0);
    EXPECT_EQ(person.shots, c.byPerson && c.shot ? 1 : 0);
  }
}

// The library kicks for the person only in open play, on KeyPass, by the player he steers.
TEST(Report, OnlyThePersonsOwnKicksAreHis) {
  struct Case {
    const char* what;
    int32_t controlMode;
    int kicker;
    uint32_t keys;
    int32_t stateBefore;
    bool his;
  };
  const Case cases[] = {
      {"his kick", 2, 3, kKeyPass, kStateHasBall, true},
      {"his kick in the step of the reset key", 2, 3, kKeyPass | kKeyReset, kStateMustServe, true},
      {"a team-mate's kick while he presses KeyPass", 1, 4, kKeyPass, kStateHasBall, false},
      {"the player he steers, without KeyPass", 2, 3, 0, kStateHasBall, false},
      {"the serve of the player he steers", 2, 3, kKeyPass, kStateMustServe, false},
      {"a match without a person", 0, 3, kKeyPass, kStateHasBall, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m;
    m.out.state = kStateHasBall;
    m.out.controlMode = c.controlMode;
    m.out.controlledActor = 3;
    m.hold(0, c.kicker);
    m.previousState = c.stateBefore;
    m.keys = c.keys;
    m.kick(0, c.kicker, 0.0f, 30.0f, 0.0f, 52.5f, 1.0f);
    EXPECT_EQ(m.builder.person().kicks, c.his ? 1 : 0);
    EXPECT_EQ(m.builder.teams()[0].shots, c.his ? 1 : 0);
  }
}

TEST(Report, ThePersonsFiguresStandBesideTheComputers) {
  Match m;
  m.out.state = kStateHasBall;
  m.steer(3);
  m.hold(0, 3);
  m.personKick(0.0f, 10.0f, 5.0f, 20.0f, 1.8f, 5);
  m.fly();
  m.hold(0, 5);  // completed; in control mode 2 the person now steers the holder
  m.steer(5);
  m.hold(0, 5);
  m.personKick(5.0f, 20.0f, 6.0f, 35.0f, 1.8f, 4);
  m.fly();
  m.hold(1, 2);  // intercepted
  m.kick(1, 2, 6.0f, 30.0f, -4.0f, 40.0f, kPassFactor, 3);
  m.fly();
  m.hold(0, 5);
  m.hold(0, 5);
  m.personKick(1.0f, 30.0f, 1.0f, 52.5f, 2.5f);  // a shot, in
  m.fly();
  m.out.goals[0] = 1;
  m.state(kStateMadeGoal);
  m.out.state = kStateHasBall;
  m.out.controlMode = 0;  // a restart: the computer plays team 0
  m.kick(0, 2, 0.0f, 0.0f, 10.0f, 5.0f, kPassFactor, 4);
  m.fly();
  m.hold(0, 4);
  m.steer(4);
  m.hold(0, 4);  // and the person dribbles the ball in
  m.out.playerIdxWithBall = -1;
  m.out.goals[0] = 2;
  m.state(kStateMadeGoal);

  const PersonStats& person = m.builder.person();
  EXPECT_TRUE(person.played);
  EXPECT_EQ(person.kicks, 3);
  EXPECT_EQ(person.passes, 2);
  EXPECT_EQ(person.passesCompleted, 1);
  EXPECT_EQ(person.passesIntercepted, 1);
  EXPECT_EQ(person.shots, 1);
  EXPECT_EQ(person.shotsOnGoal, 1);
  EXPECT_EQ(person.goals, 2);
  EXPECT_EQ(m.builder.teams()[0].kicks, 4) << "the person's kicks are the team's too";
  EXPECT_EQ(m.builder.teams()[0].passesCompleted, 2);
  ASSERT_EQ(m.builder.goals().size(), 2u);
  EXPECT_TRUE(m.builder.goals()[0].byPerson);
  EXPECT_TRUE(m.builder.goals()[1].byPerson);
  EXPECT_EQ(m.builder.goals()[1].kind, "dribble");

  Json r = m.report();
  EXPECT_EQ(r["person"]["shotsOnGoal"], 1);
  const std::string text = reportText(r);
  EXPECT_NE(text.find("#5 (the person), shot"), std::string::npos) << text;
  EXPECT_TRUE(
      std::regex_search(text, std::regex("\n  Shots +1 \\(1 on goal\\) +0 \\(0 on goal\\) +0 \\(0 on goal\\)\n")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n  Passes completed/tried +1/2 50% +1/1 100% +0/1 0%\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n  Goals +2 +0 +0\n"))) << text;
}

TEST(Report, TheBallToYourPlayerKeyIsReported) {
  Match m;
  m.out.state = kStateHasBall;
  m.hold(1, 2);
  Json none = m.report();
  EXPECT_EQ(none["result"]["ballToPlayerKey"]["presses"], 0);
  EXPECT_TRUE(none["result"]["ballToPlayerKey"]["firstAtMs"].is_null());
  EXPECT_EQ(reportText(none).find("ball to your player"), std::string::npos);
  EXPECT_EQ(reportText(none).find("Kicks of the person"), std::string::npos) << "no person played";

  Match used;
  used.out.state = kStateHasBall;
  used.hold(1, 2);
  used.keys = kKeyReset;  // held for three frames: one press
  for (int i = 0; i < 3; ++i) used.hold(0, 1);
  used.keys = 0;
  used.hold(0, 1);
  used.keys = kKeyReset | kKeyAimPlusX;
  used.hold(0, 1);
  Json r = used.report();
  EXPECT_EQ(r["result"]["ballToPlayerKey"]["presses"], 2);
  EXPECT_EQ(r["result"]["ballToPlayerKey"]["firstAtMs"], 100);
  EXPECT_NE(reportText(r).find("The \"ball to your player\" key was used 2 times, first at 00:00.1"),
            std::string::npos);
}
