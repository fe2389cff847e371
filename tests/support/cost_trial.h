// The placement searches keep a fast evaluator of their cost function and move the team's
// targets while it lives, telling it each move. One trial of that use, for the tests that hold
// an evaluator to the function as written on random records.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "bridge/shared.h"
#include "record/game.h"

// Moves the target of a random slot of `team` anywhere within 70 of the origin and tells `fast`
// (moveTarget); then asks both `fast` and `literal` about a random player index, 0 to 11 (one
// past the slots included), at a random point within 70 of the origin. They must give the very
// same float, bit for bit.
template <class Fast, class Literal>
::testing::AssertionResult sameCostAfterAMove(std::mt19937& rng, Team& team, Fast& fast, const Literal& literal) {
  std::uniform_real_distribution<float> coord(-70.0f, 70.0f);
  std::uniform_int_distribution<int> index(0, 11), slot(0, kPlayerSlots - 1);
  const int m = slot(rng);
  Player& moved = team.players[m];
  moved.targetX = coord(rng);
  moved.targetY = coord(rng);
  fast.moveTarget(m, moved.targetX, moved.targetY);
  const int i = index(rng);
  const float x = coord(rng), y = coord(rng);
  const float got = fast(i, x, y);
  const float expected = literal(i, x, y);
  if (std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "player " << i << " at (" << x << ", " << y << ") after slot " << m
                                       << " moved: " << got << " instead of " << expected;
}
