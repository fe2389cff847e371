// The heading predictor: floats to fixed point and back exactly as rounding says, headings
// that follow atan2 to within a few units in the last place, and a movement along an axis
// predicted exactly.
#include "recording/heading_predictor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "recording/record_words.h"

using namespace recording;

namespace {

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

int64_t fixedOrDie(float f) {
  int64_t v = 0;
  EXPECT_TRUE(fixedOf(bitsOf(f), v)) << f;
  return v;
}

}  // namespace

TEST(RecordingHeadingPredictor, FixedPointOfFloats) {
  struct Case {
    uint32_t bits;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {bitsOf(1.0f), true, int64_t{1} << 24},
      {bitsOf(-2.5f), true, -(int64_t{5} << 23)},
      {bitsOf(0.0f), true, 0},
      {0x80000000u, true, 0},    // -0
      {0x00000001u, true, 0},    // subnormal
      {bitsOf(1e-9f), true, 0},  // below the unit
      {bitsOf(std::ldexp(1.0f, 37)), true, int64_t{1} << 61},
      {bitsOf(std::ldexp(1.0f, 38)), false, 0},  // too large for the differences
      {bitsOf(std::numeric_limits<float>::infinity()), false, 0},
      {0x7FC00000u, false, 0},  // NaN
  };
  for (const Case& c : cases) {
    int64_t v = -1;
    EXPECT_EQ(fixedOf(c.bits, v), c.ok) << std::hex << c.bits;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << std::hex << c.bits;
    }
  }
}

TEST(RecordingHeadingPredictor, FloatBitsAreRoundedToNearestEven) {
  std::mt19937 random(3);
  std::vector<uint32_t> values = {
      1, 2, 3, (1u << 24) - 1, 1u << 24, (1u << 24) + 1, (1u << 24) + 3, (1u << 25) + 2, (1u << 25) + 6, 0x7FFFFFFFu};
  for (int i = 0; i < 10000; ++i) values.push_back(static_cast<uint32_t>(random()) >> (random() % 31 + 1) | 1);
  for (uint32_t a : values) {
    // Exact in double, then rounded once to float: the correctly rounded value.
    const float expected = static_cast<float>(static_cast<double>(a) / 4194304.0);
    ASSERT_EQ(floatBitsOf(a), bitsOf(expected)) << a;
  }
}

TEST(RecordingHeadingPredictor, HeadingsFollowTheMovement) {
  const float kMoves[][2] = {{0.0f, 0.3f},  {0.0f, -0.3f},   {0.3f, 0.0f},      {-0.3f, 0.0f},   {0.2f, 0.2f},
                             {-0.2f, 0.2f}, {-0.2f, -0.21f}, {0.13f, -0.29f},   {0.05f, 0.1f},   {-700.0f, 2.0f},
                             {0.0f, 1e-6f}, {0.3f, -0.1f},   {0.229f, 0.0013f}, {-0.001f, -0.4f}};
  for (const auto& m : kMoves) {
    SCOPED_TRACE(testing::Message() << m[0] << ", " << m[1]);
    uint32_t bits = 0;
    ASSERT_TRUE(headingBitsOf(fixedOrDie(m[0]), fixedOrDie(m[1]), bits));
    double h = std::atan2(-static_cast<double>(m[0]), static_cast<double>(m[1])) * 180.0 / 3.14159265358979323846;
    if (h < 0.0) h += 360.0;
    const float expected = static_cast<float>(h) >= 360.0f ? 0.0f : static_cast<float>(h);
    // A few units in the last place: enough for the residual to need few bits.
    const float got = std::bit_cast<float>(bits);
    EXPECT_LE(std::fabs(got - expected), 16 * std::numeric_limits<float>::epsilon() * std::fmax(expected, 1.0f))
        << got << " for " << expected;
  }
  uint32_t bits = 0;
  EXPECT_FALSE(headingBitsOf(0, 0, bits)) << "no movement, no heading";
}

// A movement along one axis is predicted exactly, not by the rotations, which only come near;
// a player whose x or y alone changed moved all the same.
TEST(RecordingHeadingPredictor, AMovementAlongOneAxisPredictsItsHeadingExactly) {
  struct Case {
    float dx, dy;
    uint32_t heading;
  };
  const Case cases[] = {
      {0.0f, 0.5f, 0x00000000u},   // +Y: 0 degrees
      {0.0f, -0.5f, 0x43340000u},  // -Y: 180
      {-0.5f, 0.0f, 0x42B40000u},  // -X: 90
      {0.5f, 0.0f, 0x43870000u},   // +X: 270
  };
  const int heading = kGameWords + 3 + kPlayerHeading, x = heading - kPlayerHeading + kPlayerX;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    Words previous = {}, before = {};
    previous[x] = bitsOf(10.0f);
    previous[x + 1] = bitsOf(-4.0f);
    previous[heading] = bitsOf(33.0f);
    std::memcpy(before, previous, kRecordBytes);
    before[x] = bitsOf(10.0f + c.dx);
    before[x + 1] = bitsOf(-4.0f + c.dy);
    EXPECT_EQ(predictedHeadingChange(previous, before, heading, 7u), c.heading - bitsOf(33.0f));
  }
  Words still = {};
  EXPECT_EQ(predictedHeadingChange(still, still, heading, 7u), 7u) << "no movement: the word's last change";
}
