// The vector environment's step: agent steps per second at 1, 2, 4 ... threads up to the
// machine's cores, whole matches of 11 a side, random actions, observations included, in the
// three agent modes: Person (one agent a match, as a single-player environment steers),
// Team0 (11) and BothTeams (22).
//
// One match on one thread shows the environment's own cost beside BM_MatchFrame; then each run
// steps kMatchesPerThread matches per thread, so that every thread has the same work at every
// count and enough matches to share out; an iteration is one step call of all of them (one host
// frame each). The
// actions are drawn beforehand, kActionSets sets cycled through, so drawing costs nothing inside
// the timing. Real time is what counts; the process's CPU time shows how many cores did the work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/vector_env.h"
#include "support/allocation_counter.h"

namespace {

constexpr int kMatchesPerThread = 64;
constexpr int kActionSets = 64;

void BM_VectorEnvStep(benchmark::State& state, pitchhost::AgentMode agents, int threads, int matchesPerThread,
                      int frameSkip) {
  pitchhost::VectorEnvConfig config;
  config.frameSkip = frameSkip;
  config.numMatches = matchesPerThread * threads;
  config.threads = threads;
  config.scenario = "11_vs_11";
  config.agents = agents;
  std::unique_ptr<pitchhost::VectorEnv> made;
  try {
    made = std::make_unique<pitchhost::VectorEnv>(config);
  } catch (const pitchhost::EnvError& e) {  // a build that cannot take this many: the others still run
    state.SkipWithError(e.what());
    return;
  }
  pitchhost::VectorEnv& env = *made;
  const size_t matches = static_cast<size_t>(env.numMatches());
  const size_t perMatch = static_cast<size_t>(env.agentsPerMatch());
  const size_t all = matches * perMatch;

  std::vector<float> obs(all * static_cast<size_t>(pitchhost::observationSize()));
  std::vector<float> rewards(all);
  std::vector<uint8_t> terminated(matches), truncated(matches);
  std::vector<uint32_t> seeds(matches);
  std::iota(seeds.begin(), seeds.end(), 1u);
  env.reset(seeds.data(), obs.data());

  std::mt19937 generator(7);
  std::uniform_int_distribution<int32_t> direction(0, pitchhost::kDirections - 1);
  std::uniform_int_distribution<int32_t> kick(0, pitchhost::kKicks - 1);
  std::vector<int32_t> actions(kActionSets * all * pitchhost::kActionSize);
  for (size_t i = 0; i < actions.size(); i += pitchhost::kActionSize) {
    actions[i] = direction(generator);
    actions[i + 1] = kick(generator);
  }

  size_t set = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    env.step(actions.data() + set * all * pitchhost::kActionSize, obs.data(), rewards.data(), terminated.data(),
             truncated.data());
    set = (set + 1) % kActionSets;
    benchmark::ClobberMemory();
  }
  const double stepsPerIteration = static_cast<double>(all);
  state.counters["agents"] = static_cast<double>(perMatch);
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["env_threads"] = threads;
  state.counters["frame_skip"] = frameSkip;
  state.counters["allocations/call"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before), benchmark::Counter::kAvgIterations);
  state.counters["agent_steps/s"] =
      benchmark::Counter(stepsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// kMatchesPerThread, or PITCHCRAFT_BENCH_MATCHES_PER_THREAD when given (1 to 4096).
int matchesPerThread() {
  const char* given = std::getenv("PITCHCRAFT_BENCH_MATCHES_PER_THREAD");
  const int n = given ? std::atoi(given) : kMatchesPerThread;
  return n >= 1 && n <= 4096 ? n : kMatchesPerThread;
}

// 1, 2, 4 ... and the count of cores when it is no power of two: PITCHCRAFT_BENCH_CORES (what
// nproc says, which heeds the process's affinity), else the machine's.
std::vector<int> threadCounts() {
  const char* given = std::getenv("PITCHCRAFT_BENCH_CORES");
  const int cores = std::max(1, given ? std::atoi(given) : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<int> counts;
  for (int t = 1; t < cores; t *= 2) counts.push_back(t);
  counts.push_back(cores);
  return counts;
}

const bool registered = [] {
  const struct {
    const char* name;
    pitchhost::AgentMode mode;
  } modes[] = {{"BothTeams", pitchhost::AgentMode::BothTeams},
               {"Team0", pitchhost::AgentMode::Team0},
               {"Person", pitchhost::AgentMode::Person}};
  auto add = [](const char* mode, pitchhost::AgentMode agents, int threads, int matchesPerThread, int frameSkip = 1) {
    const std::string name = std::string("BM_VectorEnvStep/") + mode +
                             (frameSkip != 1 ? "/frameSkip:" + std::to_string(frameSkip) : std::string()) +
                             "/matches:" + std::to_string(threads * matchesPerThread) +
                             "/threads:" + std::to_string(threads);
    benchmark::RegisterBenchmark(name.c_str(), BM_VectorEnvStep, agents, threads, matchesPerThread, frameSkip)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
  };
  for (const auto& m : modes) {
    add(m.name, m.mode, 1, 1);  // one match alone: the environment against the match frame it wraps
    for (int threads : threadCounts()) add(m.name, m.mode, threads, matchesPerThread());
  }
  // The peer's agent acts every 0.1 s: one agent a match acting every third frame at 30 frames a
  // second, the physics and the engine as at every other step.
  add("Person", pitchhost::AgentMode::Person, 1, 1, 3);
  return true;
}();

}  // namespace
