// The generator of one match (record/match.h): integers 0 to 32767.
//
// Its own object, not the C library's shared rand(), which the host process may use too. The
// classic linear congruential generator of the Windows C runtime, so a seed gives the same
// stream on every platform and in every build.
#pragma once

#include <cstdint>

#include "record/match.h"

// Inline: the placement searches draw some 30 times a step, and a draw in place is a
// multiplication and an addition where a call would cost as much again.
inline void seedRandom(Game& game, uint32_t seed) { matchOf(game).random.state = seed; }

inline int nextRandom(Game& game) {
  uint32_t& state = matchOf(game).random.state;
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

// The generator's state, for replaying a step from a saved record (benchmarks, recordings).
inline uint32_t randomState(const Game& game) { return matchOf(game).random.state; }

// The seed of every later match set-up: 0 = the calendar time in seconds (the default).
void setMatchSeed(Game& game, int32_t seed);
int32_t matchSeedSetting(const Game& game);
// Seeds the generator for a new match: with the match seed, or else from the clock.
void seedRandomForMatch(Game& game);

// The set-ups' seedings so far and the last seed, so that a recording can say what a set-up
// seeded (the clock's second cannot be had again).
struct MatchSeeding {
  uint32_t count;
  uint32_t seed;
};
MatchSeeding matchSeedings(const Game& game);
