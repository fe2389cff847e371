// The matches the benchmarks measure: seeded, played in-process by the simulated host.
#pragma once

#include <cstdint>
#include <vector>

#include "host/driver.h"
#include "record/game.h"

// The default match of pitchcraft-sim: 11 a side, eight minutes, 30 host frames per second.
pitchhost::MatchSetup benchmarkMatch(int32_t seed);

// Log thresholds for a whole match: 0 = nothing is logged, 3 = everything (the default).
void setLogThresholds(int32_t level);

// The record as a freshly loaded library has it, with the given log thresholds.
void freshRecord(int32_t logLevel);

// Plays a whole match and keeps the record before every step whose state is `state` (and,
// when `holderWanted`, in which a player holds the ball), with the generator's seed that the
// step then draws from, up to `limit` records.
struct StepSnapshot {
  Game record;
  uint32_t randomState;
};
std::vector<StepSnapshot> snapshotsOf(int32_t seed, int32_t state, size_t limit);
