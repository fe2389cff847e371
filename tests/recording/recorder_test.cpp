// Recording through pitchcraftRecordInputs, read back with the tools' reader: every step as it
// ran, what each set-up seeded, starting and ending, the worker's steps, steps of random bytes,
// the same file whatever the coder's pace, a process killed between steps, and a disk that fills.
#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "bridge/exports.h"
#include "bridge/worker.h"
#include "common/random.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "host/recording.h"
#include "host/rerun.h"
#include "log/log.h"
#include "platform/loader.h"
#include "platform/platform.h"
#include "recording/checksum.h"
#include "recording/file_layout.h"
#include "recording/record_words.h"
#include "recording/tail.h"
#include "support/record_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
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

std::string fileBytes(const char* file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The steps read from `file` are those the host saw, every word of them but the targets of a
// block's step, which are recorded by their changes and digests only.
void expectSeenSteps(const char* file, pitchhost::RecordingReader::End expectedEnd, uint32_t fromTail = 0) {
  pitchhost::RecordingReader reader{std::filesystem::path(file)};
  recording::Step s;
  size_t i = 0;
  for (; reader.next(s); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(i, seen.codes.size());
    const bool block = reader.source() == pitchhost::RecordingReader::Source::Block;
    for (int w = 0; w < recording::kWords; ++w) {
      if (block && recording::isTargetWord(w)) continue;
      ASSERT_EQ(s.before[w], seen.before[i][w]) << "word " << w;
      ASSERT_EQ(s.after[w], seen.after[i][w]) << "word " << w;
    }
    EXPECT_EQ(s.code, seen.codes[i]);
    EXPECT_EQ(s.digest, recording::crc32(seen.after[i].data(), sizeof game));
  }
  EXPECT_EQ(i, seen.codes.size());
  EXPECT_EQ(reader.end(), expectedEnd) << reader.endText();
  EXPECT_EQ(reader.stepsFromTail(), fromTail) << reader.endText();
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
  api.pitchcraftUpdate = [](void*) { return seenUpdate(); };
  std::vector<uint8_t> atStart(sizeof game);
  std::memcpy(atStart.data(), &game, sizeof game);
  const uint32_t generator = randomState(game);
  ASSERT_EQ(pitchcraftRecordInputs("match.rec"), 0);  // before the seed and the set-up, as a script does
  pitchhost::MatchDriver driver(api, shortMatch(25));
  driver.start();
  for (int i = 0; i < 600; ++i) driver.playFrame();
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);

  pitchhost::RecordingReader reader{std::filesystem::path("match.rec")};
  EXPECT_EQ(reader.header().formatVersion, recording::kFormatVersion);
  EXPECT_EQ(std::memcmp(reader.header().record, atStart.data(), sizeof game), 0);
  EXPECT_EQ(reader.header().randomState, generator);
  expectSeenSteps("match.rec", pitchhost::RecordingReader::End::Marked);
  std::vector<recording::Step> steps = readAll("match.rec", pitchhost::RecordingReader::End::Marked);
  ASSERT_EQ(steps.size(), 600u);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(steps[i].onWorker);
    EXPECT_FALSE(steps[i].stateSet);
    EXPECT_EQ(steps[i].seeded, i == 0) << "the set-up runs in the first step";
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
  const uint32_t clockSeed = matchSeedings(game).seed;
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
  EXPECT_FALSE(sharedMatch.recording.active.load());

  // A new recording ends the one before, whose file is then complete.
  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(3));
  ASSERT_EQ(pitchcraftRecordInputs("first.rec"), 0);
  driver.start();
  for (int i = 0; i < 3; ++i) driver.playFrame();
  ASSERT_EQ(pitchcraftRecordInputs("second.rec"), 0);
  EXPECT_TRUE(logged("pitchcraftRecordInputs: the recording ended after 3 steps"));
  EXPECT_EQ(readAll("first.rec", pitchhost::RecordingReader::End::Marked).size(), 3u);
  for (int i = 0; i < 2; ++i) driver.playFrame();
  EXPECT_EQ(readAll("second.rec", pitchhost::RecordingReader::End::Incomplete).size(), 2u)
      << "a step is in the file's tail as soon as it ran";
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

// Other threads log into the shared match while its steps run: the loader's call for a thread
// that the game starts or ends, and a call of the script's beside the worker. Their entries are
// none of the step's: the recording shows them between that step and the next, so that a re-run
// matches every step, the last one too.
int phaseStores = 0;
int logBesideAtStore = 0;

void logBesideTheStep(int32_t point) {
  if (point != recording::kSlotPhaseStoring || ++phaseStores != logBesideAtStore) return;
  std::thread([] {
    platform::onLoaderEvent(platform::ThreadDetach);
    logWarning(game, 1, "beside the step");
  }).join();
}

TEST_F(RecorderTest, EntriesThatOtherThreadsLogDuringAStepAreNoneOfTheStep) {
  constexpr int kPhaseStoresPerStep = 3;  // written, begun (the step then runs), ended
  for (const int step : {1, 7, 12}) {     // the set-up's, one in play, the last
    SCOPED_TRACE(step);
    phaseStores = 0;
    logBesideAtStore = (step - 1) * kPhaseStoresPerStep + 2;
    recording::setEndPointHookForTests(logBesideTheStep);
    ASSERT_EQ(pitchcraftRecordInputs("beside.rec"), 0);
    pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(8));
    driver.start();
    for (int i = 0; i < 12; ++i) driver.playFrame();
    recording::setEndPointHookForTests(nullptr);
    ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);
    ASSERT_TRUE(logged("WARNING beside the step"));

    pitchhost::RecordingReader reader{std::filesystem::path("beside.rec")};
    const pitchhost::EngineApi api = inProcessEngine();
    pitchhost::startRerun(api, reader.header());
    recording::Step s;
    Words previous, before, after;
    for (;;) {
      std::memcpy(previous, reader.previous(), sizeof previous);
      if (!reader.next(s)) break;
      pitchhost::writeRecordedInputs(api, s, reader.source(), previous, before);
      const int32_t code = api.pitchcraftUpdate(api.context);
      std::memcpy(after, &game, sizeof after);
      for (const std::string& line : pitchhost::stepDifferences(s, after, code)) {
        ADD_FAILURE() << "step " << reader.stepsRead() << ": " << line;
      }
    }
    EXPECT_EQ(reader.stepsRead(), 12u);
    EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Marked) << reader.endText();
  }
}

// A host that writes fresh random bytes all over the record before every step: the largest
// steps a host can hand over, every block of them recorded whole.
TEST_F(RecorderTest, StepsOfRandomBytesAreRecordedWhole) {
  std::mt19937 random(11);
  ASSERT_EQ(pitchcraftRecordInputs("random.rec"), 0);
  const int steps = 3 * recording::kStepsPerBlock + 5;
  for (int i = 0; i < steps; ++i) {
    auto* bytes = reinterpret_cast<uint8_t*>(&game);
    for (size_t b = 0; b < sizeof game; ++b) bytes[b] = static_cast<uint8_t>(random());
    game.logToConsole = 0;  // its echo would fill the test's output
    seenUpdate();
  }
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);
  expectSeenSteps("random.rec", pitchhost::RecordingReader::End::Marked);
  const size_t tail = recording::kHeaderBytes + recording::kTailBytes;
  EXPECT_GT(fileBytes("random.rec").size() - tail, size_t{1000} * steps) << "steps of random bytes code large";
}

namespace {

// The same seeded match from the same state, recorded; `paced`: the host gives the recorder's
// thread time after every step, else it steps as fast as it can and waits for the coder.
std::string recordedMatch(const char* file, bool paced) {
  game = Game{};
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  logOpen(game);
  pitchcraftSeedRandom(31);
  pitchcraftSetRandomState(99);
  EXPECT_EQ(pitchcraftRecordInputs(file), 0);
  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(31));
  driver.start();
  for (int i = 0; i < 150; ++i) {
    driver.playFrame();
    if (paced) platform::sleepMilliseconds(2);
  }
  EXPECT_EQ(pitchcraftRecordInputs(nullptr), 0);
  return fileBytes(file);
}

}  // namespace

TEST_F(RecorderTest, TheSameMatchGivesTheSameFileWhateverTheCodersPace) {
  const std::string busy = recordedMatch("busy.rec", false), idle = recordedMatch("idle.rec", true);
  EXPECT_EQ(readAll("busy.rec", pitchhost::RecordingReader::End::Marked).size(), 150u);
  size_t differs = 0;
  while (differs < busy.size() && differs < idle.size() && busy[differs] == idle[differs]) ++differs;
  EXPECT_TRUE(busy == idle) << "files of " << busy.size() << " and " << idle.size() << " bytes differ from byte "
                            << differs;
}

namespace {

// The coder held after each block until the step has come to wait for room (as long as the
// match has steps enough to fill the tail again), so that the step waits once a block whatever
// the two threads' pace; and the step held at `holdAt` until the coder has written the block
// that makes room for it and looked at the step's flag, the order in which a wake-up is lost if
// either side looks at the other's flag too early.
constexpr int kRoomBlocks = 8;  // the match's steps, in blocks
std::atomic<int> stepStores{0}, blocksWritten{0}, roomWaits{0}, roomSleeps{0}, roomTimeouts{0};
int32_t holdAt = -1;

// Waits up to 20 s for `done`: a fault shows as a failed count, never as a test that hangs.
template <typename Done>
void holdUntil(Done done) {
  for (int i = 0; i < 20000 && !done(); ++i) platform::sleepMilliseconds(1);
}

void orderRoomWaits(int32_t point) {
  if (point == recording::kSlotPhaseStoring) ++stepStores;  // three a step
  if (point == recording::kBlockWritten) {
    const int written = ++blocksWritten;
    // After block k the step waits at step 16 k + 32, while the tail's two blocks are full.
    if (written <= kRoomBlocks - 3) holdUntil([written] { return roomWaits.load() >= written; });
  }
  if (point == recording::kRoomTimedOut) ++roomTimeouts;
  if (point == recording::kRoomSleeping) ++roomSleeps;
  if (point == holdAt) {
    ++roomWaits;
    holdUntil([] {
      return stepStores.load() / 3 - blocksWritten.load() * static_cast<int>(recording::kStepsPerBlock) <
             static_cast<int>(recording::kTailSlots);
    });
  }
}

}  // namespace

// A step that waits for room is woken by the coder's block, whenever the block comes: none
// sits out the time-out, whichever side is ahead, and none sleeps once the room is there.
TEST_F(RecorderTest, AStepThatWaitsForRoomIsWokenByTheBlockThatMakesIt) {
  struct Case {
    int32_t holdAt;
    bool sleeps;  // false: the room is there by the time the step would sleep
  };
  for (const Case c : {Case{recording::kRoomFlagStoring, false}, Case{recording::kRoomSleeping, true}}) {
    SCOPED_TRACE(c.holdAt);
    stepStores = blocksWritten = roomWaits = roomSleeps = roomTimeouts = 0;
    holdAt = c.holdAt;
    recording::setEndPointHookForTests(orderRoomWaits);
    ASSERT_EQ(pitchcraftRecordInputs("waits.rec"), 0);
    pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(7));
    driver.start();
    for (uint32_t i = 0; i < kRoomBlocks * recording::kStepsPerBlock; ++i) driver.playFrame();
    EXPECT_EQ(pitchcraftRecordInputs(nullptr), 0);
    recording::setEndPointHookForTests(nullptr);
    EXPECT_GE(roomWaits.load(), kRoomBlocks - 3);
    EXPECT_EQ(roomTimeouts.load(), 0) << "of " << roomWaits.load() << " waits";
    if (!c.sleeps) {
      EXPECT_EQ(roomSleeps.load(), 0) << "of " << roomWaits.load() << " waits";
    }
    EXPECT_EQ(readAll("waits.rec", pitchhost::RecordingReader::End::Marked).size(),
              kRoomBlocks * recording::kStepsPerBlock);
  }
}

// A file that held something longer before (an old recording, anything) is emptied first: the
// new recording is the same file as one into a new path, with none of the old bytes after its
// end mark.
TEST_F(RecorderTest, ARecordingIntoALongerFileLeavesNoneOfItsOldBytes) {
  {
    std::ofstream old("longer.rec", std::ios::binary);
    const std::string junk(size_t{4} << 20, '\x5a');
    old << junk;
  }
  const std::string reused = recordedMatch("longer.rec", false), fresh = recordedMatch("fresh.rec", false);
  EXPECT_EQ(reused.size(), fresh.size());
  EXPECT_TRUE(reused == fresh);
}

namespace {

// Ends this process at once, as a kill or the task manager does: nothing of the library runs.
[[noreturn]] void killThisProcess() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 9);
#else
  raise(SIGKILL);
#endif
  std::abort();
}

::testing::AssertionResult killed(int status) {
#if defined(_WIN32)
  return ::testing::ExitedWithCode(9)(status) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
#else
  return ::testing::KilledBySignal(SIGKILL)(status) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
#endif
}

}  // namespace

TEST_F(RecorderTest, AProcessKilledBetweenStepsLeavesEveryStepInTheFile) {
  // Two whole blocks, then steps that only the tail holds.
  const int steps = 2 * recording::kStepsPerBlock + 7;
  auto play = [steps](const char* file) {
    pitchcraftSetRandomState(5);
    EXPECT_EQ(pitchcraftRecordInputs(file), 0);
    pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(8));
    driver.start();
    for (int i = 0; i < steps; ++i) driver.playFrame();
  };
  EXPECT_EXIT(
      {
        play("killed.rec");
        killThisProcess();
      },
      killed, "");
  play("whole.rec");
  ASSERT_EQ(pitchcraftRecordInputs(nullptr), 0);

  const std::vector<recording::Step> whole = readAll("whole.rec", pitchhost::RecordingReader::End::Marked);
  pitchhost::RecordingReader reader{std::filesystem::path("killed.rec")};
  recording::Step s;
  size_t i = 0;
  for (; reader.next(s); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(i, whole.size());
    for (int w = 0; w < recording::kWords; ++w) {
      if (recording::isTargetWord(w)) continue;
      ASSERT_EQ(s.before[w], whole[i].before[w]) << "word " << w;
      ASSERT_EQ(s.after[w], whole[i].after[w]) << "word " << w;
    }
    EXPECT_EQ(s.digest, whole[i].digest) << "the whole record after the step";
  }
  EXPECT_EQ(i, whole.size());
  EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Incomplete) << reader.endText();
  // The blocks that the coder wrote before the kill; the rest, the last 7 steps at least, from the tail.
  EXPECT_GE(reader.stepsFromTail(), 7u) << reader.endText();
  EXPECT_EQ(reader.endText(), "the file stops after step " + std::to_string(i - reader.stepsFromTail()) + " at byte " +
                                  std::to_string(fileBytes("killed.rec").size()) +
                                  " without the recording's end mark (the recording was not ended); steps " +
                                  std::to_string(i - reader.stepsFromTail() + 1) + " to 39 are from its tail");
}

#if !defined(_WIN32)
namespace {

// Records a match in a process that may write no file larger than the header, the tail and a
// block or two; returns the result of the call that ends the recording.
int recordOntoAFullDisk() {
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  const rlim_t limit = recording::kHeaderBytes + recording::kTailBytes + 3000;
  const rlimit size = {limit, limit};
  setrlimit(RLIMIT_FSIZE, &size);
  game.infoLevel = 1;  // the log is a file too: only its important entries
  if (pitchcraftRecordInputs("full.rec") != 0) return 10;
  pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(5));
  driver.start();
  for (int i = 0; i < 300; ++i) driver.playFrame();
  if (game.state == StateInitGame || sharedMatch.recording.active.load()) return 11;  // the match goes on unrecorded
  return pitchcraftRecordInputs(nullptr);
}

}  // namespace

std::atomic<bool> writeFailed{false};
void noteWriteFailed(int32_t point) {
  if (point == recording::kWriteFailed) writeFailed.store(true);
}

TEST_F(RecorderTest, ADiskThatFillsEndsTheRecordingWithAnErrorThatTheEndCallReports) {
  EXPECT_EXIT(std::exit(recordOntoAFullDisk()), ::testing::ExitedWithCode(recording::kRecordCannotWrite), "");

  int errors = 0;
  for (const std::string& e : logEntries()) errors += e.rfind("ERROR pitchcraftRecordInputs", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 2) << logFile();
  pitchhost::RecordingReader reader{std::filesystem::path("full.rec")};
  recording::Step s;
  while (reader.next(s)) {
  }
  EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Incomplete) << reader.endText();
  const std::string inBlocks = std::to_string(reader.stepsRead() - reader.stepsFromTail());
  EXPECT_GT(reader.stepsRead(), 0u);
  EXPECT_TRUE(
      logged("ERROR pitchcraftRecordInputs cannot write full.rec after step " + inBlocks + "; the recording ends"))
      << logFile();
  EXPECT_TRUE(logged("ERROR pitchcraftRecordInputs: the recording into full.rec is incomplete: its blocks hold " +
                     inBlocks + " steps and its tail the " + std::to_string(reader.stepsFromTail()) +
                     " after them; later steps were not recorded"))
      << logFile();
}
TEST_F(RecorderTest, AFailedWriteIsLoggedAtTheStepAfterIt) {
  // The failure's entry is in the log, and the recording no longer active, at the end of the
  // first step that began after the failed write: the exit code 0, else that step's number.
  auto logsTheFailureAtTheNextStep = [this] {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = recording::kHeaderBytes + recording::kTailBytes + 3000;
    const rlimit size = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    game.infoLevel = 1;
    recording::setEndPointHookForTests(noteWriteFailed);
    if (pitchcraftRecordInputs("late.rec") != 0) return 200;
    pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(5));
    driver.start();
    for (int i = 1; i <= 250; ++i) {
      const bool failedBefore = writeFailed.load();
      driver.playFrame();
      if (!failedBefore) {
        platform::sleepMilliseconds(2);  // the coder's write fails between steps, not in a wait for room
        continue;
      }
      bool entry = false;
      for (const std::string& e : logEntries()) {
        entry = entry || e.rfind("ERROR pitchcraftRecordInputs cannot write late.rec after step ", 0) == 0;
      }
      return entry && !sharedMatch.recording.active.load() ? 0 : i;
    }
    return 201;  // the write never failed
  };
  EXPECT_EXIT(std::exit(logsTheFailureAtTheNextStep()), ::testing::ExitedWithCode(0), "")
      << "the code: the step that did not log the failure";
}
#endif

namespace {

// How a file reads to its end: the steps it holds and how it ends.
struct Read {
  size_t steps = 0;
  pitchhost::RecordingReader::End end = pitchhost::RecordingReader::End::None;
  std::string text;
};
Read readBytes(const std::string& bytes) {
  pitchhost::RecordingReader reader{std::vector<uint8_t>(bytes.begin(), bytes.end())};
  Read r;
  recording::Step s;
  while (reader.next(s)) ++r.steps;
  r.end = reader.end();
  r.text = reader.endText();
  return r;
}

int32_t killAt = -1;
void killAtEndPoint(int32_t point) {
  if (point == killAt) killThisProcess();
}

}  // namespace

// Ending a recording is safe at every instant: a process that dies between any two of the
// writes that end it leaves a file that reads as complete or as one that stops early, with
// every step, never as damaged.
TEST_F(RecorderTest, AProcessKilledWhileTheRecordingEndsLeavesEveryStep) {
  using End = pitchhost::RecordingReader::End;
  const int steps = 2 * recording::kStepsPerBlock + 7;  // the last block a part one
  struct Case {
    int32_t point;
    End end;
  };
  const Case cases[] = {
      {recording::kEndBlocksWritten, End::Incomplete},
      {recording::kEndTailHalfCleared, End::Incomplete},
      {recording::kEndTailCleared, End::Incomplete},
      {recording::kEndMarked, End::Marked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EXIT(
        {
          killAt = c.point;
          recording::setEndPointHookForTests(killAtEndPoint);
          pitchcraftRecordInputs("ending.rec");
          pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(4));
          driver.start();
          for (int i = 0; i < steps; ++i) driver.playFrame();
          pitchcraftRecordInputs(nullptr);
          std::exit(0);
        },
        killed, "");
    const Read r = readBytes(fileBytes("ending.rec"));
    EXPECT_EQ(r.end, c.end) << r.text;
    EXPECT_EQ(r.steps, static_cast<size_t>(steps)) << r.text;
  }
}

namespace {

int32_t phaseStores = 0, killAtPhaseStore = -1;
void killBeforePhaseStore(int32_t point) {
  if (point == recording::kSlotPhaseStoring && ++phaseStores == killAtPhaseStore) killThisProcess();
}

}  // namespace

// A step's slot is rewritten only behind its phase: a process that dies before any phase store
// of a step, in the tail's first round or in a slot reused, leaves the steps before it and a
// file that stops early, never a damaged slot or one that reads as a step.
TEST_F(RecorderTest, AProcessKilledBeforeASlotsPhaseStoreLeavesTheStepsBeforeIt) {
  using End = pitchhost::RecordingReader::End;
  constexpr int kPhaseStoresPerStep = 3;  // written, begun, ended
  struct Case {
    int step;   // the step (from 1) the process dies in
    int store;  // before which of its phase stores (from 1)
    size_t steps;
  };
  const int reused = static_cast<int>(recording::kTailSlots) + 5;  // its slot held step 5
  const Case cases[] = {
      {3, 1, 2}, {3, 2, 2}, {3, 3, 3}, {reused, 1, reused - 1u}, {reused, 2, reused - 1u}, {reused, 3, size_t(reused)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.store));
    EXPECT_EXIT(
        {
          killAtPhaseStore = (c.step - 1) * kPhaseStoresPerStep + c.store;
          recording::setEndPointHookForTests(killBeforePhaseStore);
          pitchcraftRecordInputs("dying.rec");
          pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(6));
          driver.start();
          for (int i = 0; i < c.step; ++i) driver.playFrame();
          std::exit(0);
        },
        killed, "");
    const Read r = readBytes(fileBytes("dying.rec"));
    EXPECT_EQ(r.end, End::Incomplete) << r.text;
    EXPECT_EQ(r.steps, c.steps) << r.text;
  }
}

// The tail's slots carry CRC-32 checks: every single flipped bit of a slot that holds a step,
// and words or fields in the wrong order, name the slot as damaged; none stops the file early
// without a word.
TEST_F(RecorderTest, EveryFlippedBitAndEverySwapInATailSlotIsDamage) {
  using End = pitchhost::RecordingReader::End;
  EXPECT_EXIT(
      {
        pitchcraftRecordInputs("live.rec");
        pitchhost::MatchDriver driver(inProcessEngine(), shortMatch(6));
        driver.start();
        for (int i = 0; i < 5; ++i) driver.playFrame();
        killThisProcess();
      },
      killed, "");
  const std::string live = fileBytes("live.rec");
  const Read whole = readBytes(live);
  ASSERT_EQ(whole.end, End::Incomplete) << whole.text;
  ASSERT_EQ(whole.steps, 5u) << whole.text;

  const size_t slot = recording::kHeaderBytes;  // step 1's, ended
  size_t missed = 0;
  std::string missedAt;
  for (size_t bit = 0; bit < 8 * sizeof(recording::TailSlot); ++bit) {
    std::string bytes = live;
    bytes[slot + bit / 8] = static_cast<char>(bytes[slot + bit / 8] ^ (1 << (bit % 8)));
    const Read r = readBytes(bytes);
    if (r.end != End::Corrupt || r.text.find("slot 0 of its tail") == std::string::npos) {
      if (missed++ == 0) missedAt = std::to_string(bit) + ": " + r.text;
    }
  }
  EXPECT_EQ(missed, 0u) << "the first at bit " << missedAt;

  // Two different words swapped: in the record before, in the record after, two fields.
  auto swapped = [&](size_t a, size_t b) {
    std::string bytes = live;
    // The first word after b that differs from a's.
    while (bytes.substr(slot + a, 4) == bytes.substr(slot + b, 4)) b += 4;
    for (int i = 0; i < 4; ++i) std::swap(bytes[slot + a + i], bytes[slot + b + i]);
    const Read r = readBytes(bytes);
    EXPECT_EQ(r.end, End::Corrupt) << a << " " << b << ": " << r.text;
  };
  swapped(offsetof(recording::TailSlot, before) + 4 * 20, offsetof(recording::TailSlot, before) + 4 * 60);
  swapped(offsetof(recording::TailSlot, after) + 4 * 20, offsetof(recording::TailSlot, after) + 4 * 60);
  swapped(offsetof(recording::TailSlot, flags), offsetof(recording::TailSlot, randomState));

  // The same file as version 2 wrote it, its slots with sums, still reads.
  std::string v2 = live;
  auto* header = reinterpret_cast<uint8_t*>(v2.data());
  recording::storeU16(header + recording::kHeaderVersion, recording::kSumSlotsVersion);
  recording::storeU32(header + recording::kHeaderCrc, recording::crc32(header, recording::kHeaderCrc));
  for (uint32_t i = 0; i < 5; ++i) {
    recording::TailSlot s;
    std::memcpy(&s, header + slot + i * sizeof s, sizeof s);
    s.phase = s.phase == recording::kSlotEnded ? recording::kSlotEndedV2 : recording::kSlotBegunV2;
    s.beginCheck = recording::beginSumOf(s);
    s.endCheck = recording::endSumOf(s);
    std::memcpy(header + slot + i * sizeof s, &s, sizeof s);
  }
  const Read old = readBytes(v2);
  EXPECT_EQ(old.end, End::Incomplete) << old.text;
  EXPECT_EQ(old.steps, 5u) << old.text;
}
