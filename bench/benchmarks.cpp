// What a game pays for Pitchcraft inside its frame.
//
// A step benchmark replays saved records of a seeded match: before each step it puts one of them
// back (with the generator's state of that moment) and advances the clock by one host frame, so
// that every iteration is a real step of that match; copying the 1072 bytes back is part of the
// figure. Every benchmark also reports the heap allocations per step.
//
// Sections: helpers | update steps | team updates | whole matches | the host's frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "bridge/exports.h"
#include "host/in_process_engine.h"
#include "scenarios.h"
#include "support/allocation_counter.h"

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
    ->Arg(StateMadeGoalPositionPlayers)
    ->Arg(StateGoalKeeperHasBall);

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

// ---------------------------------------------------------------------------------------------
// The host's frame alone: the seeded match's frames, with the library's step replaced by a
// replay of what it wrote into the record in that match (the fields the host reads after a
// step), so the host's world and driver do exactly the work of that match. The figure is per
// frame and includes the replay's copy of 104 words; BM_HostReplayOnly is that copy alone.

// The record's words that the host reads after a step.
std::vector<uint32_t> readWordOffsets() {
  namespace rec = pitchhost::rec;
  namespace playerRec = pitchhost::playerRec;
  std::vector<uint32_t> offsets = {
      rec::state.offset,           rec::teamIdxWithBall.offset, rec::playerIdxWithBall.offset,
      rec::kickBall.offset,        rec::kickX.offset,           rec::kickY.offset,
      rec::kickZ.offset,           rec::ballX.offset,           rec::ballY.offset,
      rec::servePosX.offset,       rec::servePosY.offset,       rec::goals0.offset,
      rec::goals1.offset,          rec::controlMode.offset,     rec::controlledActor.offset,
      rec::ballHoldDistance.offset};
  for (int t = 0; t < pitchhost::kTeams; ++t) {
    for (int i = 0; i < pitchhost::kPlayerSlots; ++i) {
      const uint32_t p = pitchhost::RecordView::playerOffset(t, i);
      for (uint32_t f : {playerRec::targetX.offset, playerRec::targetY.offset, playerRec::role.offset,
                         playerRec::rotateToTarget.offset}) {
        offsets.push_back(p + f);
      }
    }
  }
  return offsets;
}

struct Replay {
  std::vector<uint32_t> offsets = readWordOffsets();
  std::vector<uint32_t> words;  // per step, the words at `offsets` after it
  size_t next = 0;
  int64_t frames = 0;

  void apply() {
    auto* base = reinterpret_cast<unsigned char*>(&game);
    const uint32_t* from = words.data() + next;
    for (size_t i = 0; i < offsets.size(); ++i) std::memcpy(base + offsets[i], from + i, sizeof(uint32_t));
    next += offsets.size();
  }
};

Replay& savedReplay() {
  static Replay replay = [] {
    Replay r;
    freshRecord(0);
    pitchhost::MatchDriver driver(inProcessEngine(), benchmarkMatch(kSeed));
    driver.start();
    const auto* base = reinterpret_cast<const unsigned char*>(&game);
    while (!driver.finished()) {
      driver.playFrame();
      for (uint32_t offset : r.offsets) {
        uint32_t w;
        std::memcpy(&w, base + offset, sizeof w);
        r.words.push_back(w);
      }
    }
    r.frames = driver.framesPlayed();
    return r;
  }();
  return replay;
}

int32_t replayedStep() {
  savedReplay().apply();
  return 0;
}

// Argument: frameWorlds, whether each frame's FrameInfo holds the world before and after it.
void BM_HostFrame(benchmark::State& state) {
  Replay& replay = savedReplay();
  pitchhost::EngineApi api = inProcessEngine();
  api.pitchcraftUpdate = [](void*) { return replayedStep(); };
  pitchhost::MatchSetup setup = benchmarkMatch(kSeed);
  setup.frameWorlds = state.range(0) != 0;
  int64_t frames = 0;
  const uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    state.PauseTiming();
    freshRecord(0);
    pitchhost::MatchDriver driver(api, setup);
    driver.start();
    replay.next = 0;
    state.ResumeTiming();
    while (!driver.finished()) driver.playFrame();
    if (driver.framesPlayed() != replay.frames) {
      state.SkipWithError("the replayed match took another course");
      return;
    }
    frames += driver.framesPlayed();
  }
  state.SetItemsProcessed(frames);
  state.counters["ns/frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_HostFrame)->Arg(1)->Arg(0)->ArgName("frameWorlds")->Unit(benchmark::kMillisecond);

void BM_HostReplayOnly(benchmark::State& state) {
  Replay& replay = savedReplay();
  for (auto _ : state) {
    replay.next = 0;
    for (int64_t f = 0; f < replay.frames; ++f) replay.apply();
    benchmark::ClobberMemory();
  }
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations() * replay.frames),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostReplayOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
