// The matches the benchmarks measure: seeded, played in-process by the simulated host.
#pragma once

#include <cstdint>
#include <vector>

#include "common/random.h"
#include "host/driver.h"
#include "log/log.h"
#include "record/game.h"

// scripts/bench_against.sh builds these benchmarks against the library of an earlier commit
// too, from before a match's state was one value (when the one match was global): the few
// calls that differ go through these.
#if __has_include("bridge/shared.h")
#include "bridge/shared.h"
inline void setGenerator(uint32_t state) { seedRandom(game, state); }
inline uint32_t generator() { return randomState(game); }
inline void openLog() { logOpen(game); }
inline int updateTeam(Team& team) { return team.teamUpdate(game); }
#else
inline void setGenerator(uint32_t state) { seedRandom(state); }
inline uint32_t generator() { return randomState(); }
inline void openLog() { logOpen(); }
inline int updateTeam(Team& team) { return team.teamUpdate(); }
#endif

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
