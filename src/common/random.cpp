/*
 * Keeps a match's seed setting and turns it into the generator's state at each set-up.
 */
#include "common/random.h"

#include <ctime>

void setMatchSeed(Game& game, int32_t seed) { matchOf(game).random.matchSeed = seed; }

int32_t matchSeedSetting(const Game& game) { return matchOf(game).random.matchSeed; }

void seedRandomForMatch(Game& game) {
  MatchRandom& r = matchOf(game).random;
  const uint32_t seed =
      r.matchSeed != 0 ? static_cast<uint32_t>(r.matchSeed) : static_cast<uint32_t>(std::time(nullptr));
  r.state = seed;
  // Counted even when the seed repeats, so equal seeds still show as separate seedings.
  r.seedings += 1;
  r.lastSeed = seed;
}

MatchSeeding matchSeedings(const Game& game) {
  const MatchRandom& r = matchOf(game).random;
  return {r.seedings, r.lastSeed};
}
