#include "scenarios.h"

#include "host/in_process_engine.h"

pitchhost::MatchSetup benchmarkMatch(int32_t seed) {
  pitchhost::MatchSetup setup;  // the simulator's defaults: 11 a side, 8 minutes, 30 frames a second
  setup.seed = seed;
  return setup;
}

void setLogThresholds(int32_t level) { game.infoLevel = game.warningLevel = game.errorLevel = level; }

void freshRecord(int32_t logLevel) {
  game = Game{};
  setLogThresholds(logLevel);
  openLog();
}

std::vector<StepSnapshot> snapshotsOf(int32_t seed, int32_t state, size_t limit) {
  freshRecord(0);
  pitchhost::MatchDriver driver(inProcessEngine(), benchmarkMatch(seed));
  driver.start();
  std::vector<StepSnapshot> snapshots;
  // Every 13th such step, so that the snapshots spread over the match.
  int64_t seen = 0;
  while (!driver.finished() && snapshots.size() < limit) {
    driver.playFrame();
    if (game.state == state && seen++ % 13 == 0) snapshots.push_back({game, generator()});
  }
  driver.stop();
  return snapshots;
}
