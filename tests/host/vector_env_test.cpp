// The vector environment: many matches stepped as each would be alone, seeds, the next-step
// reset, frame skip, the scenarios, the agents' kicks under the engine's referee, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/record_view.h"
#include "host/vector_env.h"
#include "support/allocation_counter.h"
#include "support/scratch_folder.h"

using namespace pitchhost;

namespace {

int fieldOffset(const char* name) {
  for (const ObservationField& f : observationFields()) {
    if (std::strcmp(f.name, name) == 0) return f.offset;
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// One environment with its arrays.
struct Env {
  explicit Env(const VectorEnvConfig& c) : env(c) {
    const size_t n = static_cast<size_t>(env.numMatches()), a = static_cast<size_t>(env.agentsPerMatch());
    obs.resize(n * a * static_cast<size_t>(observationSize()));
    rewards.resize(n * a);
    terminated.resize(n);
    truncated.resize(n);
    actions.resize(n * a * kActionSize);
  }
  void reset(const std::vector<uint32_t>& seeds) { env.reset(seeds.data(), obs.data()); }
  void step() { env.step(actions.data(), obs.data(), rewards.data(), terminated.data(), truncated.data()); }
  // The actions of one agent of one match.
  void act(int match, int agent, int direction, int kick) {
    int32_t* x = &actions[(static_cast<size_t>(match) * env.agentsPerMatch() + agent) * kActionSize];
    x[0] = direction;
    x[1] = kick;
  }
  const float* observation(int match, int agent) const {
    return &obs[(static_cast<size_t>(match) * env.agentsPerMatch() + agent) * observationSize()];
  }
  VectorEnv env;
  std::vector<float> obs, rewards;
  std::vector<uint8_t> terminated, truncated;
  std::vector<int32_t> actions;
};

void randomActions(std::vector<int32_t>& actions, std::mt19937& random) {
  for (size_t i = 0; i < actions.size(); i += kActionSize) {
    actions[i] = static_cast<int32_t>(random() % kDirections);
    actions[i + 1] = random() % 8 == 0 ? static_cast<int32_t>(random() % kKicks) : 0;
  }
}

bool sameBytes(const float* a, const float* b, size_t count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }

}  // namespace

TEST(VectorEnvTest, ObservationFieldsTileTheVector) {
  int next = 0;
  for (const ObservationField& f : observationFields()) {
    EXPECT_EQ(f.offset, next) << f.name;
    EXPECT_GT(f.size, 0) << f.name;
    EXPECT_GT(std::strlen(f.meaning), 10u) << f.name;
    next = f.offset + f.size;
  }
  EXPECT_EQ(next, observationSize());
}

TEST(VectorEnvTest, ManyMatchesOnManyThreadsEqualEachMatchAlone) {
  struct Case {
    AgentMode mode;
    const char* scenario;
  };
  for (const Case& k : {Case{AgentMode::Person, "5_vs_5"}, Case{AgentMode::Team0, "5_vs_5"},
                        Case{AgentMode::BothTeams, "counter_attack"}}) {
    SCOPED_TRACE(k.scenario);
    VectorEnvConfig c;
    c.scenario = k.scenario;
    c.agents = k.mode;
    c.frameSkip = 2;
    c.maxSteps = 120;  // some matches reset on the way
    c.numMatches = 5;
    c.threads = 3;
    Env many(c);
    std::vector<uint32_t> seeds = {0, 1, 2, 0xFFFFFFFFu, 77};
    many.reset(seeds);
    c.numMatches = 1;
    c.threads = 1;
    std::vector<std::unique_ptr<Env>> alone;
    for (uint32_t seed : seeds) {
      alone.push_back(std::make_unique<Env>(c));
      alone.back()->reset({seed});
    }
    const size_t row = static_cast<size_t>(many.env.agentsPerMatch()) * observationSize();
    std::mt19937 random(5);
    for (int step = 0; step < 300; ++step) {
      randomActions(many.actions, random);
      many.step();
      for (size_t m = 0; m < seeds.size(); ++m) {
        Env& one = *alone[m];
        std::copy_n(&many.actions[m * many.env.agentsPerMatch() * kActionSize], one.actions.size(),
                    one.actions.begin());
        one.step();
        ASSERT_TRUE(sameBytes(&many.obs[m * row], one.obs.data(), row)) << "match " << m << " step " << step;
        ASSERT_TRUE(sameBytes(&many.rewards[m * many.env.agentsPerMatch()], one.rewards.data(),
                              static_cast<size_t>(many.env.agentsPerMatch())));
        ASSERT_EQ(many.terminated[m], one.terminated[0]);
        ASSERT_EQ(many.truncated[m], one.truncated[0]);
      }
    }
  }
}

// No allocation in a step, the next-step resets, the pool's threads and the person's hints
// included.
TEST(VectorEnvTest, AStepAllocatesNothing) {
  if (!kCountsAllocations) GTEST_SKIP() << "AddressSanitizer counts the allocations itself";
  for (AgentMode mode : {AgentMode::Person, AgentMode::BothTeams}) {
    VectorEnvConfig c;
    c.numMatches = 4;
    c.threads = 2;
    c.scenario = "counter_attack";
    c.agents = mode;
    c.engineHints = true;
    c.drillSeconds = 0.5f;
    const uint64_t beforeSetUp = allocationsSoFar();
    Env env(c);
    ASSERT_GT(allocationsSoFar(), beforeSetUp) << "the counter sees no allocation at all";
    env.reset(std::vector<uint32_t>(static_cast<size_t>(c.numMatches), 9));
    std::mt19937 random(6);
    std::vector<std::vector<int32_t>> actions(16, env.actions);
    for (auto& a : actions) randomActions(a, random);
    int resets = 0;
    const uint64_t before = allocationsSoFar();
    for (int step = 0; step < 200; ++step) {
      env.actions.swap(actions[step % actions.size()]);
      env.step();
      env.actions.swap(actions[step % actions.size()]);
      resets += env.terminated[0];
    }
    EXPECT_EQ(allocationsSoFar() - before, 0u);
    EXPECT_GT(resets, 5);
  }
}

TEST(VectorEnvTest, ASeedReplaysItsEpisodeAndSeedsDiffer) {
  VectorEnvConfig c;
  c.scenario = "11_vs_11";
  c.agents = AgentMode::Team0;
  Env env(c);
  auto play = [&](uint32_t seed) {
    env.reset({seed});
    std::vector<float> trace(env.obs);
    std::mt19937 random(9);
    for (int step = 0; step < 200; ++step) {
      randomActions(env.actions, random);
      env.step();
      trace.insert(trace.end(), env.obs.begin(), env.obs.end());
    }
    return trace;
  };
  const std::vector<float> first = play(0);
  EXPECT_EQ(play(0), first);  // seed 0 is a seed like any other, not the clock
  EXPECT_NE(play(1), first);
}

TEST(VectorEnvTest, AnEndedEpisodeIsResetByTheNextStepWithTheNextSeed) {
  VectorEnvConfig c;
  c.scenario = "run_at_keeper";
  c.agents = AgentMode::Team0;
  c.drillSeconds = 1.0f;
  std::vector<float> second;
  uint32_t secondSeed = 0;
  {
    Env env(c);
    env.reset({42});
    const std::vector<float> first(env.obs);
    int steps = 0;
    do {
      env.step();
      ++steps;
      ASSERT_LE(steps, 31);
    } while (env.terminated[0] == 0);
    EXPECT_EQ(steps, 30);  // the time limit: one second of frames
    EXPECT_EQ(env.truncated[0], 0);
    EXPECT_EQ(env.env.view(0).episode, 0);

    env.step();  // the reset: the next episode's first observation, no reward, no end
    EXPECT_EQ(env.terminated[0], 0);
    EXPECT_EQ(env.rewards[0], 0.0f);
    const VectorEnv::MatchView& v = env.env.view(0);
    EXPECT_EQ(v.episode, 1);
    EXPECT_EQ(v.episodeSteps, 0);
    EXPECT_NE(v.seed, 42u);
    EXPECT_NE(env.obs, first);  // another seed, other start positions
    second = env.obs;
    secondSeed = v.seed;
  }
  {
    // The same as a match reset with that episode's seed.
    Env fresh(c);
    fresh.env.resetMatch(0, secondSeed, fresh.obs.data());
    EXPECT_EQ(fresh.obs, second);
  }
  // maxSteps truncates.
  c.maxSteps = 3;
  Env capped(c);
  capped.reset({42});
  for (int i = 0; i < 3; ++i) capped.step();
  EXPECT_EQ(capped.truncated[0], 1);
  EXPECT_EQ(capped.terminated[0], 0);
}

TEST(VectorEnvTest, FrameSkipHoldsTheDirectionAndKicksOnTheFirstFrameOnly) {
  for (AgentMode mode : {AgentMode::Person, AgentMode::Team0}) {
    SCOPED_TRACE(mode == AgentMode::Person ? "person" : "team0");
    const int carrier = mode == AgentMode::Person ? 0 : 1;
    auto play = [&](int frameSkip) {
      VectorEnvConfig c;
      c.scenario = "3_vs_1_with_keeper";
      c.agents = mode;
      c.frameSkip = frameSkip;
      Env env(c);
      env.reset({5});
      std::vector<std::vector<float>> trace;
      std::mt19937 random(3);
      for (int step = 0; step < 20; ++step) {
        const int direction = static_cast<int>(random() % kDirections);
        const int kick = step == 6 ? 3 : 0;
        for (int f = 0; f < 3 / frameSkip; ++f) {
          for (int a = 0; a < env.env.agentsPerMatch(); ++a)
            env.act(0, a, direction, a == carrier && f == 0 ? kick : 0);
          env.step();
          if (env.terminated[0]) return trace;
        }
        trace.push_back(env.obs);
      }
      return trace;
    };
    const auto single = play(1);
    EXPECT_GT(single.size(), 7u);  // past the kick
    EXPECT_EQ(play(3), single);
  }
}

// Every scenario starts in play and ends by its rule; a drill starts with the ball at the
// attacker's feet.
TEST(VectorEnvTest, EveryScenarioStartsAndEnds) {
  for (const std::string& name : scenarioNames()) {
    SCOPED_TRACE(name);
    const bool drill = name != "5_vs_5" && name != "11_vs_11";
    VectorEnvConfig c;
    c.scenario = name;
    c.agents = AgentMode::BothTeams;
    c.frameSkip = 10;
    c.gameEndMode = 2;  // three minutes
    Env env(c);
    env.reset({11});
    const float* o = env.observation(0, 0);
    if (drill) {
      EXPECT_EQ(o[fieldOffset("state") + 3], 1.0f);        // open play
      EXPECT_EQ(o[fieldOffset("holder") + 1], 1.0f);       // team 0 holds the ball ...
      EXPECT_EQ(o[fieldOffset("holder_slot") + 1], 1.0f);  // ... at player 1's feet
    }
    std::mt19937 random(1);
    int steps = 0;
    const int limit = drill ? 61 : 541;  // 20 s or three minutes of frames, by tens
    while (true) {
      randomActions(env.actions, random);
      env.step();
      ++steps;
      for (float v : env.obs) ASSERT_TRUE(std::isfinite(v));
      if (env.terminated[0]) break;
      ASSERT_LT(steps, limit);
    }
    if (!drill) {
      EXPECT_EQ(env.env.view(0).state, 7);  // the engine's end of the match
    }
  }
}

// One a side: the person steers the goalkeeper, the only player there is.
TEST(VectorEnvTest, OneASideGivesThePersonTheGoalkeeper) {
  VectorEnvConfig c;
  c.playersPerTeam = 1;
  Env env(c);
  env.reset({1});
  EXPECT_EQ(env.env.view(0).controlledActor, 0);
  for (int step = 0; step < 200; ++step) {
    env.act(0, 0, 1, 0);
    env.step();
  }
  EXPECT_EQ(env.observation(0, 0)[fieldOffset("active")], 1.0f);
}

TEST(VectorEnvTest, UnusedPlayersAreParkedAndAbsent) {
  VectorEnvConfig c;
  c.scenario = "counter_attack";
  c.agents = AgentMode::BothTeams;
  Env env(c);
  env.reset({3});
  std::mt19937 random(2);
  for (int step = 0; step < 40 && !env.terminated[0]; ++step) {
    randomActions(env.actions, random);
    env.step();
  }
  const VectorEnv::MatchView& v = env.env.view(0);
  const int opponents = fieldOffset("opponents");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.parked[1][i], i >= 3) << i;
    if (v.parked[1][i]) {
      EXPECT_GT(std::fabs(v.players[1][i].x), 34.0f + 10.0f);  // off the pitch, where he was put
      EXPECT_EQ(env.observation(0, 0)[opponents + i * 5 + 4], 0.0f);
    } else {
      EXPECT_EQ(env.observation(0, 0)[opponents + i * 5 + 4], 1.0f);
    }
  }
}

// An attacker who runs at the goal and shoots scores, as the agent of Team0 and as the person.
TEST(VectorEnvTest, AScriptedAttackerScoresInTheEmptyGoal) {
  for (AgentMode mode : {AgentMode::Team0, AgentMode::Person}) {
    SCOPED_TRACE(mode == AgentMode::Person ? "person" : "team0");
    VectorEnvConfig c;
    c.scenario = "empty_goal";
    c.agents = mode;
    Env env(c);
    env.reset({8});
    const int me = mode == AgentMode::Person ? 0 : 1;
    const int y = fieldOffset("ball") + 1;
    float total = 0.0f;
    for (int step = 0; step < 600 && !env.terminated[0]; ++step) {
      const bool near = env.observation(0, 0)[y] > 0.75f;  // 13 m from the goal line
      env.act(0, me, 1, near ? 4 : 0);
      env.step();
      total += env.rewards[0];
    }
    EXPECT_EQ(env.terminated[0], 1);
    EXPECT_EQ(total, 1.0f);
    EXPECT_EQ(env.env.view(0).goals[0], 1);
  }
}

// AgentMode::Engine: no agent rows (empty arrays), the engine plays everybody; with reports each
// ended episode leaves its report, as pitchcraft-sim's report.json has it, until the next ends.
TEST(VectorEnvTest, TheEngineAgainstItselfLeavesEachEpisodesReport) {
  VectorEnvConfig c;
  c.numMatches = 2;
  c.scenario = "5_vs_5";
  c.agents = AgentMode::Engine;
  c.gameEndMode = 2;  // 3 minutes
  c.reports = true;
  Env env(c);
  ASSERT_EQ(env.env.agentsPerMatch(), 0);
  env.reset({5, 6});
  EXPECT_EQ(env.env.lastReport(0), "");
  int steps = 0;
  while (!env.terminated[0] && steps++ < 30 * 200) env.step();
  ASSERT_EQ(env.terminated[0], 1);
  const std::string report = env.env.lastReport(0);
  const VectorEnv::MatchView& v = env.env.view(0);
  const std::string score = "\"score\":[" + std::to_string(v.goals[0]) + "," + std::to_string(v.goals[1]) + "]";
  EXPECT_NE(report.find(score), std::string::npos) << report.substr(0, 300);
  EXPECT_NE(report.find("\"seed\":5"), std::string::npos);
  EXPECT_NE(report.find("\"passesCompleted\""), std::string::npos);
  EXPECT_EQ(report.find("\"timing\""), std::string::npos);  // the one part that differs run to run
  env.step();                                               // the next episode starts: the report stays
  EXPECT_EQ(env.env.lastReport(0), report);

  VectorEnvConfig plain;
  Env without(plain);
  EXPECT_THROW(without.env.lastReport(0), EnvError);
}

// The engine never kicks for an agent: an attacker 25 m out who does nothing keeps the ball
// (the engine's own carrier would shoot from there), and the hints say what it would have done:
// in the team modes its own choice, for the person the step tried on a copy of the match.
TEST(VectorEnvTest, TheEngineDoesNotKickForAnAgentAndSaysWhatItWouldHaveDone) {
  for (AgentMode mode : {AgentMode::Team0, AgentMode::Person}) {
    SCOPED_TRACE(mode == AgentMode::Person ? "person" : "team0");
    VectorEnvConfig c;
    c.scenario = "run_at_keeper";
    c.agents = mode;
    c.engineHints = true;
    c.drillSeconds = 3.0f;
    Env env(c);
    env.reset({21});
    const int attacker = mode == AgentMode::Person ? 0 : 1;
    std::vector<EngineHint> hints(static_cast<size_t>(env.env.agentsPerMatch()));
    bool shotHinted = false;
    while (!env.terminated[0]) {
      env.step();
      EXPECT_EQ(env.observation(0, 0)[fieldOffset("holder_slot") + 1], 1.0f);
      env.env.hints(hints.data());
      shotHinted |= hints[attacker].decision == 2;
      EXPECT_TRUE(std::isfinite(hints[attacker].targetX) && std::isfinite(hints[attacker].targetY));
      if (mode == AgentMode::Team0) {
        EXPECT_EQ(hints[0].decision, 0);  // the goalkeeper holds no ball
      }
    }
    EXPECT_TRUE(shotHinted);
    EXPECT_EQ(env.env.view(0).goals[0], 0);
    EXPECT_EQ(env.env.view(0).state, 3);  // ended by the time limit, still in open play
  }
}

// Asking for the hints changes nothing of the matches.
TEST(VectorEnvTest, HintsChangeNothing) {
  for (AgentMode mode : {AgentMode::Person, AgentMode::BothTeams}) {
    auto play = [mode](bool hints) {
      VectorEnvConfig c;
      c.scenario = "5_vs_5";
      c.agents = mode;
      c.engineHints = hints;
      Env env(c);
      env.reset({13});
      std::vector<float> trace;
      std::mt19937 random(4);
      for (int step = 0; step < 400; ++step) {
        randomActions(env.actions, random);
        env.step();
        trace.insert(trace.end(), env.obs.begin(), env.obs.end());
      }
      return trace;
    };
    EXPECT_EQ(play(true), play(false));
  }
}

// The restarts are the referee's: every serve (and a goalkeeper's) is kicked as the engine
// orders it, also by an agent's player, and open play goes on.
TEST(VectorEnvTest, ServesStayTheEngines) {
  VectorEnvConfig c;
  c.scenario = "5_vs_5";
  c.agents = AgentMode::Team0;  // random agents against the engine, which scores
  c.gameEndMode = 2;
  Env env(c);
  env.reset({17});
  const int state = fieldOffset("state"), holder = fieldOffset("holder");
  std::mt19937 random(8);
  int serves = 0, openPlay = 0, steps = 0;
  bool serving = false;
  while (!env.terminated[0]) {
    randomActions(env.actions, random);
    env.step();
    ++steps;
    const float* o = env.observation(0, 0);
    if (serving && o[state + 3] == 1.0f) {
      ++serves;
      EXPECT_EQ(o[holder], 1.0f) << "step " << steps;  // kicked: nobody holds the ball
    }
    serving = o[state + 5] == 1.0f;
    openPlay += o[state + 3] == 1.0f;
  }
  EXPECT_GT(serves, 2);
  EXPECT_GT(openPlay, steps / 2);  // no restart keeps coming back
}

// An agent's kick is the library's own pass: in 3 against 1 a tap toward a team-mate makes him
// the receiver, and the ball leaves the passer.
TEST(VectorEnvTest, AnAgentsTapPassesToTheTeamMateInItsDirection) {
  VectorEnvConfig c;
  c.scenario = "3_vs_1_with_keeper";
  c.agents = AgentMode::BothTeams;
  c.engineHints = true;
  Env env(c);
  env.reset({4});
  env.act(0, 1, 3, 1);  // player 1 taps toward +X: player 3 stands 10 m that way
  env.step();
  const VectorEnv::MatchView& v = env.env.view(0);
  EXPECT_EQ(v.playerIdxWithBall, -1);
  const RecordView rec(const_cast<unsigned char*>(v.record));
  EXPECT_EQ(rec.player(0, 1, playerRec::role), kRolePassedBall);
  EXPECT_EQ(rec.player(0, 3, playerRec::role), kRoleReceiveBall);
  EXPECT_GT(v.ball.vx, 5.0f);
  EXPECT_EQ(env.observation(0, 0)[fieldOffset("holder")], 1.0f);  // nobody holds it
}

TEST(VectorEnvTest, ObservationsAreInEachTeamsFrame) {
  VectorEnvConfig c;
  c.scenario = "3_vs_1_with_keeper";
  c.agents = AgentMode::BothTeams;
  Env env(c);
  env.reset({6});
  env.step();
  const int n = env.env.agentsPerMatch() / 2;
  const float* team0 = env.observation(0, 0);
  const float* team1 = env.observation(0, n);
  const int ball = fieldOffset("ball"), own = fieldOffset("own_players"), opp = fieldOffset("opponents");
  for (int k = 0; k < 2; ++k) EXPECT_EQ(team0[ball + k], -team1[ball + k]);
  EXPECT_EQ(team0[ball + 2], team1[ball + 2]);  // height
  for (int i = 0; i < 11 * 5; ++i) {
    const bool sign = i % 5 != 4;
    EXPECT_EQ(team0[own + i], sign ? -team1[opp + i] : team1[opp + i]) << i;
  }
  EXPECT_EQ(team0[fieldOffset("holder") + 1], team1[fieldOffset("holder") + 2]);
  EXPECT_EQ(team0[fieldOffset("active") + 0], 1.0f);
  EXPECT_EQ(team1[fieldOffset("active") + 0], 1.0f);
  EXPECT_EQ(env.env.agentTeam(n), 1);
  EXPECT_EQ(env.env.agentPlayer(n + 2), 2);
  // A team's agents see the same vector but for "active", which names each one's own player.
  const int active = fieldOffset("active");
  for (int a = 0; a < 2 * n; ++a) {
    const float* mine = env.observation(0, a);
    const float* first = env.observation(0, a < n ? 0 : n);
    for (int i = 0; i < observationSize(); ++i) {
      const bool inActive = i >= active && i < active + 11;
      const float expected = inActive ? (i - active == env.env.agentPlayer(a) ? 1.0f : 0.0f) : first[i];
      ASSERT_TRUE(sameBytes(&mine[i], &expected, 1)) << "agent " << a << " float " << i;
    }
  }
}

TEST(VectorEnvTest, ABadConfigIsRefused) {
  struct Case {
    const char* what;
    void (*change)(VectorEnvConfig&);
    const char* message;
  };
  const Case cases[] = {
      {"unknown scenario", [](VectorEnvConfig& c) { c.scenario = "penalty"; }, "empty_goal, run_at_keeper"},
      {"no matches", [](VectorEnvConfig& c) { c.numMatches = 0; }, "numMatches"},
      {"negative threads", [](VectorEnvConfig& c) { c.threads = -1; }, "threads"},
      {"12 a side", [](VectorEnvConfig& c) { c.playersPerTeam = 12; }, "playersPerTeam"},
      {"a drill's size", [](VectorEnvConfig& c) { c.scenario = "empty_goal", c.playersPerTeam = 5; }, "2 a side"},
      {"person without control", [](VectorEnvConfig& c) { c.controlMode = 0; }, "controlMode"},
      {"person control 5", [](VectorEnvConfig& c) { c.controlMode = 5; }, "controlMode"},
      {"not a mode", [](VectorEnvConfig& c) { c.agents = static_cast<AgentMode>(7); }, "mode"},
      {"no frames", [](VectorEnvConfig& c) { c.frameSkip = 0; }, "frameSkip"},
      {"negative maxSteps", [](VectorEnvConfig& c) { c.maxSteps = -1; }, "maxSteps"},
      {"no fps", [](VectorEnvConfig& c) { c.fps = 0; }, "fps"},
      {"end rule", [](VectorEnvConfig& c) { c.gameEndMode = 7; }, "gameEndMode"},
      {"drill time", [](VectorEnvConfig& c) { c.drillSeconds = std::nanf(""); }, "drillSeconds"},
  };
  for (const Case& k : cases) {
    VectorEnvConfig c;
    k.change(c);
    try {
      VectorEnv env(c);
      ADD_FAILURE() << k.what << ": accepted";
    } catch (const EnvError& e) {
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << k.what << ": " << e.what();
    }
  }
}

// A bad action anywhere in the batch is refused before any match moves; the message names it.
TEST(VectorEnvTest, ABadActionIsRefusedBeforeAnythingMoves) {
  struct Case {
    AgentMode mode;
    int agent, direction, kick;
    const char* message;
  };
  const Case cases[] = {
      {AgentMode::BothTeams, 6, 12, 0, "match 0, agent 6 (team 1 player 2): direction 12 is not 0 to 8"},
      {AgentMode::Team0, 3, -1, 0, "match 0, agent 3 (team 0 player 3): direction -1 is not 0 to 8"},
      {AgentMode::Team0, 0, 0, 5, "agent 0 (team 0 player 0): kick 5 is not 0 to 4"},
      {AgentMode::Person, 0, 9, 0, "agent 0 (team 0, the person's player): direction 9"},
      {AgentMode::Person, 0, 0, -2147483647 - 1, "kick -2147483648 is not 0 to 4"},
  };
  for (const Case& k : cases) {
    VectorEnvConfig c;
    c.scenario = "3_vs_1_with_keeper";
    c.agents = k.mode;
    Env env(c);
    env.reset({1});
    env.step();
    const int64_t frames = env.env.view(0).frames;
    const std::vector<float> obs(env.obs);
    env.act(0, k.agent, k.direction, k.kick);
    try {
      env.step();
      ADD_FAILURE() << k.message << ": accepted";
    } catch (const EnvError& e) {
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(env.env.view(0).frames, frames);
    EXPECT_EQ(env.obs, obs);
  }
  {
    // Any pattern of action words: refused as a whole, or played; the matches go on sound.
    VectorEnvConfig c;
    c.scenario = "counter_attack";
    c.agents = AgentMode::BothTeams;
    c.drillSeconds = 2.0f;
    Env env(c);
    env.reset({1});
    std::mt19937 random(12);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
      randomActions(env.actions, random);
      if (round % 3 == 0) env.actions[random() % env.actions.size()] = static_cast<int32_t>(random());
      try {
        env.step();
      } catch (const EnvError&) {
        ++refused;
      }
      for (float v : env.obs) ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(refused, 50);
  }
  VectorEnvConfig c;
  Env never(c);
  EXPECT_THROW(never.step(), EnvError);  // never reset
  EXPECT_THROW(never.env.view(1), EnvError);
  EXPECT_THROW(never.env.agentTeam(1), EnvError);
  std::vector<EngineHint> hints(1);
  EXPECT_THROW(never.env.hints(hints.data()), EnvError);  // made without engineHints
}

TEST(VectorEnvTest, AKeptReplayIsSavedAsTheViewerOpensIt) {
  VectorEnvConfig c;
  c.scenario = "run_at_keeper";
  c.agents = AgentMode::Team0;
  c.drillSeconds = 1.0f;
  Env env(c);
  env.reset({2});
  EXPECT_THROW(env.env.saveReplay(0, "never.jsonl"), EnvError);  // nothing kept
  env.env.keepReplay(0);
  for (int step = 0; step < 45; ++step) env.step();  // over a reset
  const std::filesystem::path dir = testscratch::makeFolder("vector-env-replay");
  env.env.saveReplay(0, (dir / "drill.html").string());
  EXPECT_TRUE(std::filesystem::file_size(dir / "drill.html") > 1000);
  std::ifstream lines(dir / "drill.jsonl");
  std::string line;
  int count = 0;
  long lastFrame = -1;
  while (std::getline(lines, line)) {
    if (count++ == 0) {
      EXPECT_NE(line.find("\"replay\""), std::string::npos);
      continue;
    }
    const long frame = std::stol(line.substr(line.find("\"f\":") + 4));
    if (lastFrame >= 0) {
      EXPECT_EQ(frame, lastFrame + 1);  // frames run on across the reset
    }
    lastFrame = frame;
  }
  EXPECT_GE(count, 1 + 45);
  EXPECT_THROW(env.env.saveReplay(0, (dir / "again.jsonl").string()), EnvError);  // forgotten
  env.env.keepReplay(0);
  EXPECT_THROW(env.env.saveReplay(0, (dir / "no" / "such" / "folder.jsonl").string()), EnvError);
  std::filesystem::remove_all(dir);
}
