// What a game pays for Pitchcraft inside its frame.
//
// A step benchmark replays saved records of a seeded match: before each step it puts one of them
// back (with the generator's state of that moment) and advances the clock by one host frame, so
// that every iteration is a real step of that match; copying the 1072 bytes back is part of the
// figure. Every benchmark also reports the heap allocations per step.
//
// Sections: helpers | update steps | team updates | whole matches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "allocation_counter.h"
#include "bridge/exports.h"
#include "scenarios.h"
#include "support/in_process_engine.h"

namespace {

constexpr int32_t kSeed = 7;
constexpr int32_t kFrameMillis = 33;

// The library writes its log into the current directory: a scratch one.
struct ScratchDirectory {
  ScratchDirectory() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "pitchcraft-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
} scratch;

// Saved once per state, on the first benchmark that asks.
const std::vector<StepSnapshot>& snapshots(int32_t state) {
  static std::map<int32_t, std::vector<StepSnapshot>> saved;
  auto found = saved.find(state);
  if (found == saved.end()) found = saved.emplace(state, snapshotsOf(kSeed, state, 64)).first;
  return found->second;
}

void restore(const StepSnapshot& s, int32_t logLevel) {
  std::memcpy(static_cast<void*>(&game), &s.record, sizeof game);
  setGenerator(s.randomState);
  setLogThresholds(logLevel);
  game.timer += kFrameMillis;
}

void reportAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocations/step"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before), benchmark::Counter::kAvgIterations);
}

// ---------------------------------------------------------------------------------------------
// Update steps. Argument: the log thresholds (0: nothing logged; 3: the defaults, log on disk).

void BM_OpenPlayStep(benchmark::State& state) {
  const auto& saved = snapshots(StateHasBall);
  const int32_t logLevel = static_cast<int32_t>(state.range(0));
  size_t i = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    restore(saved[i++ % saved.size()], logLevel);
    benchmark::DoNotOptimize(game.gameUpdate());
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_OpenPlayStep)->Arg(0)->Arg(3)->ArgName("logLevel");

// Every kind of restart that the seeded match reaches, logging off. Argument: the state before
// the step: StateInitPositions (the kick-off's placement), StateMustServe (a serve or throw-in
// about to be taken: both teams placed around the serve), StateReadyForServe, StateMadeGoal,
// StateOutside, StateOutsideFindBall (the ball fetched), StateMadeGoal_PositionPlayers and
// State_GoalKeeperHasBall (the goalkeeper's restart).
void BM_RestartStep(benchmark::State& state) {
  const auto& saved = snapshots(static_cast<int32_t>(state.range(0)));
  if (saved.empty()) {
    state.SkipWithError("the seeded match never reaches this state");
    return;
  }
  size_t i = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    restore(saved[i++ % saved.size()], 0);
    benchmark::DoNotOptimize(game.gameUpdate());
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_RestartStep)
    ->ArgName("state")
    ->Arg(StateInitPositions)
    ->Arg(StateMustServe)
    ->Arg(StateReadyForServe)
    ->Arg(StateMadeGoal)
    ->Arg(StateOutside)
    ->Arg(StateOutsideFindBall)
    ->Arg(StateMadeGoal_PositionPlayers)
    ->Arg(State_GoalKeeperHasBall);

// ---------------------------------------------------------------------------------------------
// One team's tactics. Argument: 1 = the team in possession, 0 = the other.

void BM_TeamUpdate(benchmark::State& state) {
  const auto& saved = snapshots(StateHasBall);
  const bool withBall = state.range(0) != 0;
  size_t i = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    const StepSnapshot& s = saved[i++ % saved.size()];
    restore(s, 0);
    int possessing = game.teamIdxWithBall == 1 ? 1 : 0;
    benchmark::DoNotOptimize(updateTeam(game.team[withBall ? possessing : 1 - possessing]));
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_TeamUpdate)->Arg(1)->Arg(0)->ArgName("withBall");

// ---------------------------------------------------------------------------------------------
// Whole eight-minute matches at 30 host frames per second, the host's physics included.
// Argument: the log thresholds.

void BM_FullMatch(benchmark::State& state) {
  const int32_t logLevel = static_cast<int32_t>(state.range(0));
  int64_t steps = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    freshRecord(logLevel);
    pitchhost::MatchDriver driver(inProcessEngine(), benchmarkMatch(kSeed));
    driver.start();
    while (!driver.finished()) driver.playFrame();
    steps += driver.framesPlayed();
  }
  state.counters["steps/match"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["allocations/step"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before) / static_cast<double>(steps));
}
BENCHMARK(BM_FullMatch)->Arg(0)->Arg(3)->ArgName("logLevel")->Unit(benchmark::kMillisecond);

// The same match, logging off, with every step recorded into a file (pitchcraftRecordInputs):
// against BM_FullMatch/logLevel:0, what a recording adds to a step.
void BM_RecordedMatch(benchmark::State& state) {
  int64_t steps = 0;
  uint64_t allocations = 0;  // while the match is played: the recording's buffers come at its start
  for (auto _ : state) {
    freshRecord(0);
    pitchcraftRecordInputs("match.rec");
    pitchhost::MatchDriver driver(inProcessEngine(), benchmarkMatch(kSeed));
    driver.start();
    const uint64_t before = allocationsSoFar();
    while (!driver.finished()) driver.playFrame();
    allocations += allocationsSoFar() - before;
    steps += driver.framesPlayed();
    pitchcraftRecordInputs(nullptr);
  }
  state.counters["steps/match"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["bytes/match"] = static_cast<double>(std::filesystem::file_size("match.rec"));
  state.counters["allocations/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_RecordedMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
