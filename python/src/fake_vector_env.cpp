// TEMPORARY stand-in for host/vector_env.cpp while it is written: the contract's shapes and
// rules (checks, next-step reset, truncation) with toy dynamics. Removed when the real one lands.
#include <cstdio>
#include <fstream>

#include "host/vector_env.h"
#include "python/src/match_view.h"

namespace pitchhost {

std::vector<std::string> scenarioNames() { return {"11_vs_11", "5_vs_5", "penalty"}; }

// The offsets are running sums of the sizes: 0 + 3 = 3, 3 + 2 = 5, 5 + 2 = 7, and 7 + 1 = 8, which
// is what observationSize() returns. Impl::write() fills the same eight places by plain index, so
// a new field means changing the table, the size and write() together.
const std::vector<ObservationField>& observationFields() {
  static const std::vector<ObservationField> f = {
      {"ball", 0, 3, "ball x, y (m, own frame), height (m)"},
      {"self", 3, 2, "own player x, y (m)"},
      {"score", 5, 2, "goals own, other"},
      {"clock", 7, 1, "match time (s)"},
  };
  return f;
}
int observationSize() { return 8; }

struct VectorEnv::Impl {
  VectorEnvConfig c;
  int agents = 1;
  std::vector<MatchView> views;
  std::vector<uint32_t> rng, seed;
  std::vector<int64_t> steps;
  std::vector<uint8_t> ended;
  std::vector<int> keep;
  // Each match has its own generator state, so its numbers depend on its own seed and the order of
  // its draws, whatever the other matches do. The unsigned arithmetic wraps modulo 2^32 by
  // definition; from seed 0 the first draw is 1013904223.
  uint32_t next(int m) { return rng[m] = rng[m] * 1664525u + 1013904223u; }
  void write(int m, float* obs) {
    MatchView& v = views[m];
    for (int a = 0; a < agents; ++a) {
      float* o = obs + a * observationSize();
      o[0] = v.ballX; o[1] = v.ballY; o[2] = v.ballZ;
      o[3] = v.x[0][a % v.playersPerTeam]; o[4] = v.y[0][a % v.playersPerTeam];
      o[5] = float(v.score[0]); o[6] = float(v.score[1]); o[7] = float(steps[m]);
    }
  }
  // The generator is seeded before the positions are drawn from it, and the observation is written
  // last, when the view is complete. Clearing the ended mark keeps step() from restarting the
  // match again.
  void start(int m, uint32_t s, float* obs) {
    seed[m] = s; rng[m] = s; steps[m] = 0; ended[m] = 0;
    MatchView& v = views[m];
    v = MatchView{};
    // 0 players asks for the scenario's default: 5 for 5_vs_5, otherwise 11, also for penalty. The
    // constructor repeats this choice to count the agents, so the two must stay equal.
    v.playersPerTeam = c.playersPerTeam ? c.playersPerTeam : (c.scenario == "5_vs_5" ? 5 : 11);
    for (int t = 0; t < 2; ++t)
      for (int p = 0; p < v.playersPerTeam; ++p) {
        // The remainder becomes an int before the subtraction, as an unsigned 10 - 30 would wrap
        // to a huge number. x falls in -30 to 29 and y in -45 to 44, whole metres.
        v.x[t][p] = float(int(next(m) % 60) - 30);
        v.y[t][p] = float(int(next(m) % 90) - 45);
      }
    write(m, obs);
  }
};

VectorEnv::VectorEnv(const VectorEnvConfig& config) : impl_(std::make_unique<Impl>()) {
  Impl& i = *impl_;
  i.c = config;
  bool known = false;
  for (auto& s : scenarioNames()) known |= s == config.scenario;
  if (!known) throw EnvError("unknown scenario '" + config.scenario + "'");
  if (config.numMatches < 1) throw EnvError("numMatches must be 1 or more; got " + std::to_string(config.numMatches));
  if (config.frameSkip < 1) throw EnvError("frameSkip must be 1 or more; got " + std::to_string(config.frameSkip));
  if (config.controlMode < 1 || config.controlMode > 4) throw EnvError("controlMode must be 1 to 4");
  int ppt = config.playersPerTeam ? config.playersPerTeam : (config.scenario == "5_vs_5" ? 5 : 11);
  // With 5 a side this gives 1 agent for Person, 5 for Team0 and 10 for the remaining modes.
  i.agents = config.agents == AgentMode::Person ? 1 : config.agents == AgentMode::Team0 ? ppt : 2 * ppt;
  int n = config.numMatches;
  i.views.resize(n); i.rng.resize(n); i.seed.resize(n); i.steps.resize(n); i.ended.resize(n); i.keep.resize(n);
}
VectorEnv::~VectorEnv() = default;
int VectorEnv::numMatches() const { return impl_->c.numMatches; }
int VectorEnv::agentsPerMatch() const { return impl_->agents; }
int VectorEnv::agentTeam(int a) const { return a / (impl_->views[0].playersPerTeam ? impl_->views[0].playersPerTeam : 11); }
int VectorEnv::agentPlayer(int a) const { return a % (impl_->views[0].playersPerTeam ? impl_->views[0].playersPerTeam : 11); }
void VectorEnv::reset(const uint32_t* seeds, float* obs) {
  // The observations lie match after match: with 5 agents, match 2 begins at 2 * 5 * 8 = 80.
  for (int m = 0; m < numMatches(); ++m) impl_->start(m, seeds[m], obs + m * impl_->agents * observationSize());
}
void VectorEnv::resetMatch(int m, uint32_t seed, float* obs) { impl_->start(m, seed, obs); }
void VectorEnv::step(const int32_t* actions, float* obs, float* rewards, uint8_t* terminated, uint8_t* truncated) {
  Impl& i = *impl_;
  // Every action is checked before any match moves, so a bad one throws with all matches and
  // outputs unchanged. With 5 agents, k = 12 is reported as match 2, agent 2.
  for (int k = 0; k < numMatches() * i.agents; ++k)
    if (actions[2 * k] < 0 || actions[2 * k] >= kDirections || actions[2 * k + 1] < 0 || actions[2 * k + 1] >= kKicks)
      throw EnvError("match " + std::to_string(k / i.agents) + ", agent " + std::to_string(k % i.agents) + ": action (" + std::to_string(actions[2 * k]) + ", " + std::to_string(actions[2 * k + 1]) + ") out of range");
  for (int m = 0; m < numMatches(); ++m) {
    float* o = obs + m * i.agents * observationSize();
    float* r = rewards + m * i.agents;
    // A match that ended in the previous step spends this one on its restart: its actions are not
    // played, the rewards and both flags are 0, and the seed goes up by one.
    if (i.ended[m]) {
      i.start(m, i.seed[m] + 1, o);
      for (int a = 0; a < i.agents; ++a) r[a] = 0;
      terminated[m] = truncated[m] = 0;
      continue;
    }
    MatchView& v = i.views[m];
    v.ballX += float(int(i.next(m) % 5) - 2) + float(actions[m * i.agents * 2] % 3);
    v.ballY += float(int(i.next(m) % 5) - 2);
    // The second draw, for the side, happens only when the first is divisible by 23. Changing the
    // number or order of draws changes every later result of a seed.
    int goal = (i.next(m) % 23 == 0) ? (i.next(m) % 2 ? 1 : -1) : 0;
    if (goal > 0) v.score[0]++;
    if (goal < 0) v.score[1]++;
    for (int a = 0; a < i.agents; ++a) r[a] = float(agentTeam(a) == 0 ? goal : -goal);
    i.steps[m]++;
    i.write(m, o);
    terminated[m] = i.steps[m] >= (i.c.scenario == "penalty" ? 20 : 200);
    // Termination wins when both limits fall on the same step, so at most one flag is set; a
    // maxSteps of 0 sets no limit.
    truncated[m] = !terminated[m] && i.c.maxSteps > 0 && i.steps[m] >= i.c.maxSteps;
    i.ended[m] = terminated[m] || truncated[m];
  }
}
void VectorEnv::hints(EngineHint* out) const {
  for (int k = 0; k < numMatches() * impl_->agents; ++k) out[k] = {1.0f, 2.0f, 3, 1};
}
// The reference points into the environment's own state, so a later step or reset changes what it
// shows.
const VectorEnv::MatchView& VectorEnv::view(int m) const { return impl_->views[m]; }
void VectorEnv::keepReplay(int m) { impl_->keep[m] = 1; }
void VectorEnv::saveReplay(int m, const std::string& path) {
  if (!impl_->keep[m]) throw EnvError("match " + std::to_string(m) + " keeps no replay");
  std::ofstream f(path);
  if (!f) throw EnvError("cannot write " + path);
  f << "{\"fake\":1}\n";
}

}  // namespace pitchhost
