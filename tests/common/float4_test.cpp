#include "common/float4.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// keepSmaller is the searches' `if (a < acc) acc = a;`, for one value and in every lane: a
// value that is not a number never wins, nor does an equal one.
TEST(Float4Test, KeepSmallerTakesOnlyAStrictlySmallerNumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float a, acc, expected;
  } cases[] = {
      {1.0f, 2.0f, 1.0f}, {3.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}, {nan, 2.0f, 2.0f},
      {inf, 2.0f, 2.0f},  {-inf, 2.0f, -inf}, {0.0f, inf, 0.0f},  {-0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.acc);
    EXPECT_EQ(bits(keepSmaller(c.a, c.acc)), bits(c.expected));
    const Float4 lanes = keepSmaller(Float4{c.a, 5.0f, c.a, -1.0f}, Float4{c.acc, 4.0f, c.acc, 0.0f});
    EXPECT_EQ(bits(lanes[0]), bits(c.expected));
    EXPECT_EQ(bits(lanes[2]), bits(c.expected));
    EXPECT_EQ(lanes[1], 4.0f) << "each lane its own";
    EXPECT_EQ(lanes[3], -1.0f);
  }
}

}  // namespace
