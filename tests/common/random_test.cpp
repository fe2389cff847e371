/*
 * Pins the random generator's exact sequence and where each match gets its seed.
 * pitchcraftSeedRandom sets the seed that the next setUpPitch starts from, so the tests call it
 * before the set-up, whereas seedRandom acts on the game at once and supplies the sequence to
 * compare with. Zero selects the clock instead of a fixed seed.
 */
#include "common/random.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "bridge/exports.h"
#include "support/pitch_fixture.h"

namespace {

std::vector<int> draws(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(nextRandom(game));
  return out;
}

}  // namespace

class RandomTest : public PitchTest {};

TEST_F(RandomTest, TheGeneratorIsTheClassicLcgWithASixteenBitShift) {
  struct Case {
    uint32_t seed;
    std::vector<int> expected;
  };
  // The numbers fit state * 214013 + 2531011 modulo 2^32, with bits 16 to 30 as the draw: seed 0
  // gives 2531011, and 2531011 >> 16 is 38.
  const Case cases[] = {
      {1u, {41, 18467, 6334, 26500, 19169}},
      {0u, {38, 7719, 21238, 2437, 8855}},
      {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},  // the state wraps modulo 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    seedRandom(game, c.seed);
    EXPECT_EQ(draws(5), c.expected);
  }
}

TEST_F(RandomTest, AFixedSeedMakesEveryMatchSetUpDrawTheSameNumbers) {
  pitchcraftSeedRandom(12345);
  setUpPitch();
  const std::vector<int> first = draws(4);
  setUpPitch();
  EXPECT_EQ(draws(4), first);

  seedRandom(game, 12345u);
  EXPECT_EQ(draws(4), first);

  pitchcraftSeedRandom(-2);  // any non-zero value, negative ones included, as its 32 bits
  setUpPitch();
  const std::vector<int> negative = draws(4);
  seedRandom(game, 0xFFFFFFFEu);
  EXPECT_EQ(draws(4), negative);
}

TEST_F(RandomTest, SeedZeroReturnsToTheCalendarClock) {
  pitchcraftSeedRandom(12345);
  pitchcraftSeedRandom(0);
  // The clock may tick between reading it here and in the set-up: try again when it did.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::time_t before = std::time(nullptr);
    setUpPitch();
    const std::vector<int> drawn = draws(4);
    // A changed second means the set-up may have read either value, so the attempt proves nothing
    // and is dropped.
    if (std::time(nullptr) != before) continue;
    seedRandom(game, static_cast<uint32_t>(before));
    EXPECT_EQ(draws(4), drawn);
    return;
  }
  FAIL() << "the clock kept ticking during the set-up";
}
