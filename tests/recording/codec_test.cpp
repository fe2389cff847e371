// The recording format's codec: steps come back exactly as they were coded, the heading
// predictor follows atan2 to within a few units in the last place, and the digests are the
// standard CRC-32.
#include "recording/checksum.h"
#include "recording/heading_predictor.h"
#include "recording/model.h"
#include "recording/range_coder.h"
#include "recording/step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace recording;

namespace {

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

int64_t fixedOrDie(float f) {
  int64_t v = 0;
  EXPECT_TRUE(fixedOf(bitsOf(f), v)) << f;
  return v;
}

// A host's and a step's changes of the kinds a match has: players walking with their headings
// turned the way they walk, a clock, words that jump anywhere (any bits a host may write,
// numbers or not), and targets moved by the step.
class StepMaker {
public:
  explicit StepMaker(uint32_t seed) : random_(seed) {
    for (uint32_t& w : record_) w = static_cast<uint32_t>(random_());
  }

  Step next(const Words& previous) {
    Step s;
    std::memcpy(s.before, previous, kRecordBytes);
    for (int t = 0; t < 2; ++t) {
      for (int p = 0; p < 11; ++p) {
        const int base = kGameWords + t * kTeamWords + 3 + p * kPlayerWords;
        float x = std::bit_cast<float>(s.before[base + kPlayerX]), y = std::bit_cast<float>(s.before[base + kPlayerY]);
        if (!std::isfinite(x) || std::fabs(x) > 100.0f) x = 0.0f;
        if (!std::isfinite(y) || std::fabs(y) > 100.0f) y = 0.0f;
        const float dx = uniform(-0.3f, 0.3f), dy = uniform(-0.3f, 0.3f);
        s.before[base + kPlayerX] = bitsOf(x + dx);
        s.before[base + kPlayerY] = bitsOf(y + dy);
        double h = std::atan2(-static_cast<double>(dx), static_cast<double>(dy)) * 180.0 / 3.14159265358979323846;
        s.before[base + kPlayerHeading] = bitsOf(static_cast<float>(h < 0.0 ? h + 360.0 : h));
      }
    }
    s.before[11] += 33;  // the clock
    for (int i = 0; i < 6; ++i) s.before[random_() % kWords] = anyBits();
    std::memcpy(s.after, s.before, kRecordBytes);
    for (int i = 0; i < 30; ++i) s.after[random_() % kWords] = anyBits();
    s.onWorker = random_() % 2;
    s.stateSet = random_() % 7 == 0;
    s.randomState = static_cast<uint32_t>(random_());
    s.seeded = random_() % 11 == 0;
    s.seed = static_cast<uint32_t>(random_());
    s.code = random_() % 5 == 0 ? static_cast<int32_t>(random_()) : 0;
    s.digest = recordDigest(s.after);
    s.targetDigest[0] = targetDigest(s.after, 0);
    s.targetDigest[1] = targetDigest(s.after, 1);
    return s;
  }
  const Words& start() const { return record_; }

private:
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
  uint32_t anyBits() {
    static const uint32_t kOdd[] = {0x7FC00000u, 0xFF800000u, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0, 1};
    return random_() % 3 == 0 ? kOdd[random_() % std::size(kOdd)] : static_cast<uint32_t>(random_());
  }

  std::mt19937 random_;
  Words record_;
};

}  // namespace

TEST(RecordingCodec, Crc32IsTheStandardOne) {
  const char text[] = "123456789";
  EXPECT_EQ(crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(crc32(text + 4, 5, crc32(text, 4)), 0xCBF43926u) << "continued over two pieces";
  EXPECT_EQ(crc32(text, 0), 0u);
}

TEST(RecordingCodec, StepsComeBackAsTheyWereCoded) {
  // Blocks of a few steps each, as the writer makes them, with the model carried across.
  StepMaker maker(7);
  auto writer = std::make_unique<Model>(), reader = std::make_unique<Model>();
  resetModel(*writer);
  resetModel(*reader);
  Words written, read;
  std::memcpy(written, maker.start(), kRecordBytes);
  std::memcpy(read, maker.start(), kRecordBytes);
  std::vector<uint8_t> buffer(1 << 20);
  for (int block = 0; block < 12; ++block) {
    std::vector<Step> steps;
    std::vector<std::vector<uint32_t>> changes;  // what the host changed: before - previous
    Encoder e;
    e.begin(buffer.data(), buffer.size());
    for (int i = 0; i < 37; ++i) {
      steps.push_back(maker.next(written));
      changes.emplace_back(kWords);
      for (int w = 0; w < kWords; ++w) changes.back()[w] = steps.back().before[w] - written[w];
      Step coded = steps.back();
      codeStep(e, *writer, written, coded);
      std::memcpy(written, steps.back().after, kRecordBytes);
    }
    const size_t size = e.finish();
    ASSERT_FALSE(e.overflowed());

    Decoder d;
    d.begin(buffer.data(), size);
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& expected = steps[i];
      SCOPED_TRACE(testing::Message() << "block " << block << ", step " << i);
      Step got;
      Words before;
      std::memcpy(before, read, kRecordBytes);
      codeStep(d, *reader, read, got);
      for (int w = 0; w < kWords; ++w) {
        if (isTargetWord(w)) {
          // The reader knows a target only by its change: that is what a re-run applies.
          ASSERT_EQ(got.before[w] - before[w], changes[i][w]) << "word " << w;
        } else {
          ASSERT_EQ(got.before[w], expected.before[w]) << "word " << w;
          ASSERT_EQ(got.after[w], expected.after[w]) << "word " << w;
        }
      }
      EXPECT_EQ(got.onWorker, expected.onWorker);
      EXPECT_EQ(got.stateSet, expected.stateSet);
      if (expected.stateSet) {
        EXPECT_EQ(got.randomState, expected.randomState);
      }
      EXPECT_EQ(got.seeded, expected.seeded);
      if (expected.seeded) {
        EXPECT_EQ(got.seed, expected.seed);
      }
      EXPECT_EQ(got.code, expected.code);
      EXPECT_EQ(got.digest, expected.digest);
      EXPECT_EQ(got.targetDigest[0], expected.targetDigest[0]);
      EXPECT_EQ(got.targetDigest[1], expected.targetDigest[1]);
      std::memcpy(read, got.after, kRecordBytes);
    }
    EXPECT_FALSE(d.overrun()) << "the decoder reads no byte beyond the block";
  }
}

TEST(RecordingCodec, FixedPointOfFloats) {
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

TEST(RecordingCodec, FloatBitsAreRoundedToNearestEven) {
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

TEST(RecordingCodec, HeadingsFollowTheMovement) {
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
TEST(RecordingCodec, AMovementAlongOneAxisPredictsItsHeadingExactly) {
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

// A payload that is damaged but passes its checksum (a writer gone wrong) may point past the
// direct bits' pieces: the decoder takes the largest piece and goes on inside the stream.
TEST(RecordingCodec, ADamagedStreamPastThePiecesDecodesTheLargestPiece) {
  const uint8_t bytes[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
  Decoder d;
  d.begin(bytes, sizeof bytes);
  EXPECT_EQ(d.direct(0, 16), 0xFFFFu) << "code / range is 0x10001, beyond 16 bits";
  // What is left of the code, 0x1FFFE shifted by two bytes, against a range of 0xFFFF0000.
  EXPECT_EQ(d.direct(0, 8), 0xFFu);
  EXPECT_FALSE(d.overrun());
}
