#include "common/float4.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

// The searches' minimum as written: strict tests in index order from a starting value.
float strictSearch(const float (&values)[12], float start) {
  float best = start;
  for (float v : values) {
    if (v < best) best = v;
  }
  return best;
}

// Three vectors' smallest lane, folded as the searches fold them.
float vectorSearch(const float (&values)[12], float start) {
  Float4 best = broadcast(start);
  for (int v = 0; v < 3; ++v) {
    best = keepSmaller(Float4{values[4 * v], values[4 * v + 1], values[4 * v + 2], values[4 * v + 3]}, best);
  }
  return smallestLane(best);
}

// Whatever lanes are not numbers or infinite, and wherever the smallest value lies, the vectors
// find the strict search's float.
TEST(Float4Test, TheSmallestLaneIsTheStrictSearchsMinimum) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float odd[] = {nan, inf, 20000.0f};
  for (float o : odd) {
    for (int at = 0; at < 12; ++at) {
      for (int smallest = 0; smallest < 12; ++smallest) {
        float values[12];
        for (int k = 0; k < 12; ++k) values[k] = 50.0f + static_cast<float>(k);
        values[at] = o;
        values[smallest] = smallest == at ? o : 3.5f;
        SCOPED_TRACE(testing::Message() << o << " in lane " << at << ", 3.5 in lane " << smallest);
        EXPECT_EQ(std::bit_cast<uint32_t>(vectorSearch(values, 10000.0f)),
                  std::bit_cast<uint32_t>(strictSearch(values, 10000.0f)));
      }
    }
  }
  float none[12];
  for (float& v : none) v = nan;
  EXPECT_EQ(vectorSearch(none, 10000.0f), 10000.0f) << "no lane a number: the starting value";
}

}  // namespace
