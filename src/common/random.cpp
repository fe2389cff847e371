#include "common/random.h"

#include <ctime>

namespace {
uint32_t state = 0;
int32_t matchSeed = 0;
MatchSeeding seedings = {0, 0};
}  // namespace

void seedRandom(uint32_t seed) { state = seed; }

int nextRandom() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

uint32_t randomState() { return state; }

void setMatchSeed(int32_t seed) { matchSeed = seed; }

int32_t matchSeedSetting() { return matchSeed; }

void seedRandomForMatch() {
  const uint32_t seed = matchSeed != 0 ? static_cast<uint32_t>(matchSeed) : static_cast<uint32_t>(std::time(nullptr));
  seedRandom(seed);
  seedings = {seedings.count + 1, seed};
}

MatchSeeding matchSeedings() { return seedings; }
