/*
 * Holds the match seed setting and records what each set-up actually seeded.
 */
#include "common/random.h"

#include <ctime>

namespace {
int32_t matchSeed = 0;
MatchSeeding seedings = {0, 0};
}  // namespace

void setMatchSeed(int32_t seed) { matchSeed = seed; }

int32_t matchSeedSetting() { return matchSeed; }

void seedRandomForMatch() {
  // Set-ups within the same clock second get the same stream.
  const uint32_t seed = matchSeed != 0 ? static_cast<uint32_t>(matchSeed) : static_cast<uint32_t>(std::time(nullptr));
  seedRandom(seed);
  seedings = {seedings.count + 1, seed};
}

MatchSeeding matchSeedings() { return seedings; }
