// The library's one pseudo-random generator: integers 0 to 32767.
//
// Its own object, not the C library's shared rand(), which the host process may use too. The
// classic linear congruential generator of the Windows C runtime, so a seed gives the same
// stream on every platform and in every build.
#pragma once

#include <cstdint>

void seedRandom(uint32_t seed);
int nextRandom();
// The generator's state, for replaying a step from a saved record (benchmarks).
uint32_t randomState();

// The seed of every later match set-up: 0 = the calendar time in seconds (the default).
void setMatchSeed(int32_t seed);
// Seeds the generator for a new match: with the match seed, or else from the clock.
void seedRandomForMatch();
