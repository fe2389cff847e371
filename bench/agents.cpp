// What agents pay: the match frame that the vector environment wraps, and the environment's step.
//
// The frame benchmarks play one in-process match (bridge/matches.h, the kind the vector
// environment steps) with the simulated host, 11 a side, computer against computer, one host
// frame per iteration, a new seeded match when one ends: the whole frame (the engine's step, the
// host's physics and reading the record), and the engine's step alone inside it. Logging is
// off, as in the environment's matches. Against them,
// the environment's own cost per match frame: actions, observations and rewards.
//
// Sections: helpers | match frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "bridge/matches.h"
#include "host/driver.h"
#include "host/match_engine.h"
#include "record/game.h"
#include "support/allocation_counter.h"

namespace {

constexpr int32_t kSeed = 7;

struct MatchDeleter {
  void operator()(Match* m) const noexcept { matchDestroy(m); }
};
using MatchPtr = std::unique_ptr<Match, MatchDeleter>;

pitchhost::MatchSetup matchSetup(int32_t seed) {
  pitchhost::MatchSetup setup;  // the simulator's defaults: 11 a side, 8 minutes, 30 frames a second
  setup.seed = seed;
  return setup;
}

// One in-process match after another, each seeded with the next seed.
class Matches {
public:
  explicit Matches(pitchhost::EngineApi (*api)(Match&)) : api_(api) { next(); }
  pitchhost::MatchDriver& driver() {
    if (driver_->finished()) next();
    return *driver_;
  }
  int64_t matchesPlayed() const { return played_; }

private:
  void next() {
    driver_.reset();
    match_.reset(matchCreate());
    if (!match_) throw pitchhost::HostError("out of memory for a match");
    // Logging off, as the vector environment has it for its matches.
    Game& record = matchRecord(*match_);
    record.infoLevel = record.warningLevel = record.errorLevel = 0;
    driver_ =
        std::make_unique<pitchhost::MatchDriver>(api_(*match_), matchSetup(kSeed + static_cast<int32_t>(played_)));
    driver_->start();
    ++played_;
  }
  pitchhost::EngineApi (*api_)(Match&);
  MatchPtr match_;
  std::unique_ptr<pitchhost::MatchDriver> driver_;
  int64_t played_ = 0;
};

// The engine's step timed inside the frame: every call goes to the match's own EngineApi.
thread_local pitchhost::EngineApi inner;
thread_local double stepSeconds = 0.0;
pitchhost::EngineApi timedEngine(Match& match) {
  inner = pitchhost::matchEngine(match);
  pitchhost::EngineApi api = inner;
  api.pitchcraftUpdate = [](void* context) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = inner.pitchcraftUpdate(context);
    stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code;
  };
  return api;
}

// ---------------------------------------------------------------------------------------------
// Match frames: one host frame per iteration.

void BM_MatchFrame(benchmark::State& state) {
  Matches matches(pitchhost::matchEngine);
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) benchmark::DoNotOptimize(matches.driver().playFrame().stepCode);
  state.counters["matches"] = static_cast<double>(matches.matchesPlayed());
  // Over whole matches: each new match's set-up allocates.
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchFrame);

// The engine's step alone, timed around each call inside the same frames (the clock's two
// readings, some 30 ns, are part of it).
void BM_MatchEngineStep(benchmark::State& state) {
  Matches matches(timedEngine);
  for (auto _ : state) {
    stepSeconds = 0.0;
    benchmark::DoNotOptimize(matches.driver().playFrame().stepCode);
    state.SetIterationTime(stepSeconds);
  }
}
BENCHMARK(BM_MatchEngineStep)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
