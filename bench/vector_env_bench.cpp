// What agents get out of the vector environment: agent steps per second of 11-a-side matches,
// every player of team 0 an agent with random actions, observations included, on 1, 2, 4 ...
// threads; beside it the bare engine step (one match, computer against computer) as a host
// frame of the match driver. Each also reports the heap allocations per step.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "allocation_counter.h"
#include "bridge/matches.h"
#include "host/driver.h"
#include "host/match_engine.h"
#include "host/vector_env.h"

namespace {

using namespace pitchhost;

constexpr int kMatches = 32;
constexpr int kActionSets = 64;  // drawn before the clock runs, used in turn

// Agent steps (one frame each) of kMatches matches of 11 a side at state.range(0) threads.
void BM_VectorEnvStep(benchmark::State& state) {
  VectorEnvConfig c;
  c.numMatches = kMatches;
  c.threads = static_cast<int>(state.range(0));
  c.scenario = "11_vs_11";
  c.agents = AgentMode::Team0;
  VectorEnv env(c);
  const size_t agents = static_cast<size_t>(kMatches) * static_cast<size_t>(env.agentsPerMatch());
  std::vector<uint32_t> seeds(kMatches);
  for (int m = 0; m < kMatches; ++m) seeds[m] = static_cast<uint32_t>(m);
  std::vector<float> obs(agents * static_cast<size_t>(observationSize())), rewards(agents);
  std::vector<uint8_t> terminated(kMatches), truncated(kMatches);
  std::vector<std::vector<int32_t>> actions(kActionSets, std::vector<int32_t>(agents * kActionSize));
  std::mt19937 random(1);
  for (auto& set : actions) {
    for (size_t i = 0; i < set.size(); i += kActionSize) {
      set[i] = static_cast<int32_t>(random() % kDirections);
      set[i + 1] = random() % 10 == 0 ? static_cast<int32_t>(random() % kKicks) : 0;
    }
  }
  env.reset(seeds.data(), obs.data());
  // Past the kick-off, into open play.
  for (int i = 0; i < 300; ++i)
    env.step(actions[i % kActionSets].data(), obs.data(), rewards.data(), terminated.data(), truncated.data());
  size_t turn = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    env.step(actions[turn++ % kActionSets].data(), obs.data(), rewards.data(), terminated.data(), truncated.data());
    benchmark::DoNotOptimize(obs.data());
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["agent_steps/s"] =
      benchmark::Counter(steps * static_cast<double>(agents), benchmark::Counter::kIsRate);
  state.counters["match_steps/s"] = benchmark::Counter(steps * kMatches, benchmark::Counter::kIsRate);
  state.counters["allocations/step"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VectorEnvStep)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// The bare engine step: one host frame of one in-process match, computer against computer.
void BM_BareEngineStep(benchmark::State& state) {
  Match* match = matchCreate();
  {
    const RecordView rec(&matchRecord(*match));
    rec.set(rec::infoLevel, int32_t{0});
    rec.set(rec::warningLevel, int32_t{0});
    rec.set(rec::errorLevel, int32_t{0});
    MatchSetup setup;
    setup.seed = 7;
    setup.gameEndMode = 6;  // never ends
    MatchDriver driver(matchEngine(*match), setup);
    driver.start();
    for (int i = 0; i < 300; ++i) driver.playFrame();
    const uint64_t before = allocationsSoFar();
    for (auto _ : state) benchmark::DoNotOptimize(driver.playFrame());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocations/step"] =
        benchmark::Counter(static_cast<double>(allocationsSoFar() - before), benchmark::Counter::kAvgIterations);
  }
  matchDestroy(match);
}
BENCHMARK(BM_BareEngineStep);

}  // namespace

BENCHMARK_MAIN();
