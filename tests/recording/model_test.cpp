// The model: steps of every kind a match has come back exactly as they were coded, block after
// block with the model carried across, as the writer and the reader run it.
#include "recording/model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "recording/range_coder.h"
#include "recording/record_words.h"
#include "recording/step.h"

using namespace recording;

namespace {

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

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

TEST(RecordingModel, StepsComeBackAsTheyWereCoded) {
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
