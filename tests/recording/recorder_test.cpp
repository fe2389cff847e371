// Recording through pitchcraftRecordInputs, read back with the tools' reader: every step as it
// ran, what each set-up seeded, starting and ending, a write that fails, and the worker's steps.
#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "bridge/exports.h"
#include "bridge/worker.h"
#include "common/random.h"
#include "host/driver.h"
#include "host/recording.h"
#include "platform/platform.h"
#include "support/in_process_engine.h"
#include "support/record_fixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using recording::Words;

// Every step's record before and after it and its code, as the host saw them.
struct Seen {
  std::vector<std::vector<uint32_t>> before, after;
  std::vector<int32_t> codes;
};
Seen seen;

int32_t seenUpdate() {
  auto words = [] {
    std::vector<uint32_t> w(recording::kWords);
    std::memcpy(w.data(), &game, sizeof game);
    return w;
  };
  seen.before.push_back(words());
  int32_t code = pitchcraftUpdate();
  seen.after.push_back(words());
  seen.codes.push_back(code);
  return code;
}

pitchhost::MatchSetup shortMatch(int32_t seed) {
  pitchhost::MatchSetup setup;
  setup.playersPerTeam = 5;
  setup.controlMode = 3;  // the scripted person's keys too
  setup.seed = seed;
  return setup;
}

std::vector<recording::Step> readAll(const char* file, pitchhost::RecordingReader::End expectedEnd) {
  pitchhost::RecordingReader reader{std::filesystem::path(file)};
  std::vector<recording::Step> steps;
  recording::Step s;
  while (reader.next(s)) steps.push_back(s);
  EXPECT_EQ(reader.end(), expectedEnd) << reader.endText();
  return steps;
}

}  // namespace

class RecorderTest : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    seen = Seen{};
  }
  void TearDown() override {
    pitchcraftRecordInputs(nullptr);
    RecordTest::TearDown();
  }
};

TEST_F(RecorderTest, EveryStepIsRecordedAsItRan) {
  pitchhost::EngineApi api = inProcessEngine();
  api.pitchcraftUpdate = seenUpdate;
  std::vector<uint8_t> atStart(sizeof game);
  std::memcpy(atStart.data(), &game, sizeof game);
  const uint32_t generator = randomState();
  ASSERT_EQ(pitchcraftRecordInputs("match.rec"), 0);  // before the seed and the set-up, as a script does
  pitchhost::MatchDriver driver(api, shortMatch(25));
  driver.start();
  for (int i = 0; i < 600; ++i) driver.playFrame();
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);

  pitchhost::RecordingReader reader{std::filesystem::path("match.rec")};
  EXPECT_EQ(std::memcmp(reader.header().record, atStart.data(), sizeof game), 0);
  EXPECT_EQ(reader.header().randomState, generator);
  std::vector<recording::Step> steps = readAll("match.rec", pitchhost::RecordingReader::End::Marked);
  ASSERT_EQ(steps.size(), 600u);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const recording::Step& s = steps[i];
    for (int w = 0; w < recording::kWords; ++w) {
      if (recording::isTargetWord(w)) continue;
      ASSERT_EQ(s.before[w], seen.before[i][w]) << "word " << w;
      ASSERT_EQ(s.after[w], seen.after[i][w]) << "word " << w;
    }
    EXPECT_EQ(s.code, seen.codes[i]);
    EXPECT_EQ(s.digest, recording::crc32(seen.after[i].data(), sizeof game));
    EXPECT_FALSE(s.onWorker);
    EXPECT_FALSE(s.stateSet);
    EXPECT_EQ(s.seeded, i == 0) << "the set-up runs in the first step";
  }
  EXPECT_EQ(steps[0].seed, 25u);
  EXPECT_TRUE(logged("pitchcraftRecordInputs: recording into match.rec"));
  EXPECT_TRUE(logged("pitchcraftRecordInputs: the recording ended after 600 steps"));
}

TEST_F(RecorderTest, TheClockSeedAndAGeneratorSetBetweenStepsAreRecorded) {
  pitchcraftSeedRandom(0);  // set-ups seed from the clock
  ASSERT_EQ(pitchcraftRecordInputs("clock.rec"), 0);
  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(0));
  driver.start();
  for (int i = 0; i < 4; ++i) driver.playFrame();
  pitchcraftSetRandomState(12345);
  driver.playFrame();
  const uint32_t clockSeed = matchSeedings().seed;
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);

  std::vector<recording::Step> steps = readAll("clock.rec", pitchhost::RecordingReader::End::Marked);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_TRUE(steps[0].seeded);
  EXPECT_EQ(steps[0].seed, clockSeed);
  EXPECT_GT(clockSeed, 1600000000u) << "a calendar time in seconds";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(steps[i].stateSet, i == 4) << i;
  EXPECT_EQ(steps[4].randomState, 12345u);
}

TEST_F(RecorderTest, StartingAndEnding) {
  // Nothing to end: no entry, no error.
  EXPECT_EQ(pitchcraftRecordInputs(nullptr), 0);
  EXPECT_EQ(pitchcraftRecordInputs(""), 0);
  EXPECT_TRUE(logEntries().empty());

  EXPECT_EQ(pitchcraftRecordInputs("no-such-folder/x.rec"), recording::kRecordCannotOpen);
  EXPECT_TRUE(logged("ERROR pitchcraftRecordInputs cannot open no-such-folder/x.rec"));
  EXPECT_FALSE(recording::active.load());

  // A new recording ends the one before, whose file is then complete.
  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(3));
  ASSERT_EQ(pitchcraftRecordInputs("first.rec"), 0);
  driver.start();
  for (int i = 0; i < 3; ++i) driver.playFrame();
  ASSERT_EQ(pitchcraftRecordInputs("second.rec"), 0);
  EXPECT_TRUE(logged("pitchcraftRecordInputs: the recording ended after 3 steps"));
  EXPECT_EQ(readAll("first.rec", pitchhost::RecordingReader::End::Marked).size(), 3u);
  for (int i = 0; i < 2; ++i) driver.playFrame();
  EXPECT_EQ(readAll("second.rec", pitchhost::RecordingReader::End::Truncated).size(), 0u)
      << "steps are written a block at a time";
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);
  EXPECT_EQ(readAll("second.rec", pitchhost::RecordingReader::End::Marked).size(), 2u);
}

TEST_F(RecorderTest, WorkerStepsAreRecordedAsTheStepLeftTheRecord) {
  pitchcraftInit(3, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
  ASSERT_EQ(pitchcraftRecordInputs("worker.rec"), 0);
  ASSERT_EQ(pitchcraftStartThread(), 0);
  auto mutex = std::atomic_ref<int32_t>(game.mutex);
  for (int i = 0; i < 5; ++i) {
    game.timer = 100 * i;
    mutex.store(1, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mutex.load(std::memory_order_acquire) == 1 && std::chrono::steady_clock::now() < deadline) {
      platform::sleepMilliseconds(1);
    }
    ASSERT_EQ(mutex.load(), 0);
  }
  ASSERT_EQ(pitchcraftEndThread(), 0);
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);

  std::vector<recording::Step> steps = readAll("worker.rec", pitchhost::RecordingReader::End::Marked);
  ASSERT_EQ(steps.size(), 5u);
  const int mutexWord = 80 / 4;
  for (const recording::Step& s : steps) {
    EXPECT_TRUE(s.onWorker);
    // The host's 1 and the worker's 0 after the step cancel out: the step saw 1 and left 1.
    EXPECT_EQ(s.before[mutexWord], 1u);
    EXPECT_EQ(s.after[mutexWord], 1u);
  }
}

#if !defined(_WIN32)
TEST_F(RecorderTest, AFailedWriteEndsTheRecordingWithOneErrorAndTheMatchGoesOn) {
  // A pipe whose reader goes away: the next block cannot be written.
  ASSERT_EQ(mkfifo("pipe.rec", 0600), 0);
  int readEnd = open("pipe.rec", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);

  ASSERT_EQ(pitchcraftRecordInputs("pipe.rec"), 0);
  uint8_t magic[8] = {};
  EXPECT_EQ(read(readEnd, magic, sizeof magic), 8);
  EXPECT_EQ(std::memcmp(magic, "PITCHREC", 8), 0);
  close(readEnd);

  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(5));
  driver.start();
  for (int i = 0; i < 600; ++i) driver.playFrame();
  sigaction(SIGPIPE, &previous, nullptr);

  EXPECT_FALSE(recording::active.load());
  int errors = 0;
  for (const std::string& e : logEntries()) errors += e.rfind("ERROR pitchcraftRecordInputs", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(logged("ERROR pitchcraftRecordInputs cannot write pipe.rec; the recording ends after 256 steps"));
  EXPECT_EQ(driver.framesPlayed(), 600);
  EXPECT_NE(game.state, StateInitGame) << "the match went on";
  EXPECT_EQ(pitchcraftRecordInputs(nullptr), 0) << "nothing is left to end";
}
#endif
