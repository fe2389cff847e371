// Many matches in one process: each created match plays exactly as it would alone, however many
// others are stepped beside it on other threads, and exactly as the library's shared match plays
// when the exports drive it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/matches.h"
#include "bridge/shared.h"
#include "common/random.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "host/match_engine.h"
#include "host/recording.h"
#include "record/match.h"
#include "support/record_fixture.h"

namespace {

constexpr int kMatches = 32;
constexpr int64_t kFrames = 2000;

// A seeded match of its own size and end rule, the scripted person in team 0 of some.
pitchhost::MatchSetup setupOf(int i) {
  static const int kSizes[] = {1, 2, 5, 7, 11};
  pitchhost::MatchSetup s;
  s.seed = 1000 + 37 * i;
  s.playersPerTeam = kSizes[i % 5];
  s.controlMode = i % 3 == 0 ? 3 : 0;
  s.gameEndMode = i % 4 == 0 ? 5 : 2;  // three goals, or three minutes
  s.fps = 10;                          // 200 seconds of play in kFrames
  return s;
}

// The trace of a match: a hash of the record after every step and of the step codes.
struct Trace {
  uint64_t hash = 1469598103934665603ull;
  int64_t steps = 0;
  void add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  }
};

// One created match, its driver and its trace.
struct Played {
  explicit Played(int i) : match(matchCreate()), engine(pitchhost::matchEngine(*match)) {
    driver = std::make_unique<pitchhost::MatchDriver>(engine, setupOf(i));
    driver->start();
  }
  ~Played() {
    driver.reset();
    matchDestroy(match);
  }
  bool done() const { return driver->finished() || driver->framesPlayed() >= kFrames; }
  void frame() {
    const pitchhost::FrameInfo& f = driver->playFrame();
    trace.add(&matchRecord(*match), sizeof(Game));
    trace.add(&f.stepCode, sizeof f.stepCode);
    ++trace.steps;
  }
  Match* match;
  pitchhost::EngineApi engine;
  std::unique_ptr<pitchhost::MatchDriver> driver;
  Trace trace;
};

std::vector<Trace> oneAfterTheOther() {
  std::vector<Trace> traces;
  for (int i = 0; i < kMatches; ++i) {
    Played p(i);
    while (!p.done()) p.frame();
    traces.push_back(p.trace);
  }
  return traces;
}

// Thread t steps the matches i with i % threads == t, one frame of each in turn.
std::vector<Trace> interleaved(int threads) {
  std::vector<std::unique_ptr<Played>> all;
  for (int i = 0; i < kMatches; ++i) all.push_back(std::make_unique<Played>(i));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&all, t, threads] {
      for (bool any = true; any;) {
        any = false;
        for (int i = t; i < kMatches; i += threads) {
          if (all[i]->done()) continue;
          all[i]->frame();
          any = true;
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  std::vector<Trace> traces;
  for (const auto& p : all) traces.push_back(p->trace);
  return traces;
}

// Plays match i for `frames` frames, recording it into `file`.
void recordMatch(int i, const std::string& file, int64_t frames) {
  Match* match = matchCreate();
  pitchhost::MatchDriver driver(pitchhost::matchEngine(*match), setupOf(i));
  ASSERT_EQ(matchRecordInputs(*match, file.c_str()), 0);
  driver.start();
  while (!driver.finished() && driver.framesPlayed() < frames) driver.playFrame();
  EXPECT_EQ(matchRecordInputs(*match, nullptr), 0);
  matchDestroy(match);
}

// "alone-2.rec": formatted, since mingw's optimiser warns wrongly about joined strings.
std::string fileName(const char* kind, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%d.rec", kind, i);
  return name;
}

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void collect(void* context, const char* line, size_t length) {
  static_cast<std::string*>(context)->append(line, length);
}

}  // namespace

TEST(MatchesTest, MatchesSteppedAtOnceOnThreadsPlayAsOneAfterTheOther) {
  const std::vector<Trace> alone = oneAfterTheOther();
  for (int i = 1; i < kMatches; ++i) ASSERT_NE(alone[i].hash, alone[0].hash) << "the matches differ";
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    const std::vector<Trace> together = interleaved(threads);
    for (int i = 0; i < kMatches; ++i) {
      EXPECT_EQ(together[i].steps, alone[i].steps) << "match " << i;
      EXPECT_EQ(together[i].hash, alone[i].hash) << "match " << i;
    }
  }
}

class SharedMatchTest : public RecordTest {};

// The same seeded match, logging on: the shared match driven by the exports, writing
// Pitchcraft.log, and a created one whose sink takes its entries. The records after every step
// and the log lines are the same.
TEST_F(SharedMatchTest, ACreatedMatchPlaysAsTheSharedOneDrivenByTheExports) {
  std::memcpy(sharedMatch.log.lastText, "DUMMY", 5);  // the log as at load
  sharedMatch.log.lastLength = 5;
  Match* created = matchCreate();
  ASSERT_NE(created, nullptr);
  std::string lines;
  matchSetLogSink(*created, collect, &lines);
  EXPECT_EQ(std::memcmp(&matchRecord(*created), &game, sizeof(Game)), 0) << "a new record is as the shared one at load";

  const pitchhost::MatchSetup setup = setupOf(3);
  pitchhost::MatchDriver shared(inProcessEngine(), setup);
  pitchhost::MatchDriver own(pitchhost::matchEngine(*created), setup);
  shared.start();
  own.start();
  for (int64_t f = 0; f < 1500 && !shared.finished(); ++f) {
    const int32_t sharedCode = shared.playFrame().stepCode;
    ASSERT_EQ(own.playFrame().stepCode, sharedCode) << "frame " << f;
    ASSERT_EQ(std::memcmp(&matchRecord(*created), &game, sizeof(Game)), 0) << "frame " << f;
  }
  EXPECT_GT(game.logCounter, 100);
  EXPECT_EQ(lines, logFile());
  EXPECT_EQ(randomState(matchRecord(*created)), randomState(game));
  matchDestroy(created);
}

// The goal test keeps each team's frame (the sine and cosine of its angle) in its match: two
// matches whose teams face different ways, judged at once on two threads, keep their own.
TEST(MatchesTest, TheGoalTestsFramesAreTheirMatchs) {
  struct Pitch {
    Match* match;
    float angle;
    bool inGoal;  // the ball just behind the line of the goal that team 0 defends at angle 0
  } pitches[] = {{matchCreate(), 0.0f, true}, {matchCreate(), 90.0f, false}};
  for (Pitch& p : pitches) {
    Game& g = matchRecord(*p.match);
    g.playersPerTeam = 3;
    g.state = StateNoTeamHasBall;
    g.fieldHalfLength = 40.0f;
    g.goalWidth = 7.0f;
    g.goalHeight = 2.5f;
    g.goalDepth = 2.0f;
    g.team[0].angle = p.angle;
    g.ballY = -40.5f;
    g.ballZ = 0.5f;
    ASSERT_EQ(g.team[0].isBallInGoal(g), p.inGoal);
  }
  std::vector<std::thread> threads;
  int wrong[2] = {0, 0};
  std::latch start(2);
  for (int k = 0; k < 2; ++k) {
    threads.emplace_back([&, k] {
      Game& g = matchRecord(*pitches[k].match);
      start.arrive_and_wait();
      for (int n = 0; n < 100000; ++n) {
        g.team[0].angle = n % 2 == 0 ? pitches[k].angle : pitches[k].angle + 360.0f;  // a new frame every time
        if (g.team[0].isBallInGoal(g) != pitches[k].inGoal) ++wrong[k];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
  for (Pitch& p : pitches) matchDestroy(p.match);
}

// Without a sink the entries are only counted: the record is the same as with one.
TEST(MatchesTest, ADiscardedLogCountsItsEntriesAsAKeptOne) {
  Match* kept = matchCreate();
  Match* discarded = matchCreate();
  std::string lines;
  matchSetLogSink(*kept, collect, &lines);
  pitchhost::MatchDriver a(pitchhost::matchEngine(*kept), setupOf(5));
  pitchhost::MatchDriver b(pitchhost::matchEngine(*discarded), setupOf(5));
  a.start();
  b.start();
  for (int f = 0; f < 300; ++f) {
    a.playFrame();
    b.playFrame();
  }
  EXPECT_EQ(std::memcmp(&matchRecord(*kept), &matchRecord(*discarded), sizeof(Game)), 0);
  EXPECT_GT(matchRecord(*discarded).logCounter, 10);
  EXPECT_FALSE(lines.empty());
  matchDestroy(kept);
  matchDestroy(discarded);
}

// Each match records into its own file, with its own coder: several recording at once on
// several threads write the very files that each writes alone.
TEST_F(SharedMatchTest, MatchesRecordedAtOnceWriteTheFilesEachWritesAlone) {
  constexpr int kRecorded = 4;
  constexpr int64_t kRecordedFrames = 700;  // more than a tail's worth of steps
  for (int i = 0; i < kRecorded; ++i) recordMatch(i, fileName("alone", i), kRecordedFrames);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRecorded; ++i) {
    threads.emplace_back([i] { recordMatch(i, fileName("together", i), kRecordedFrames); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kRecorded; ++i) {
    SCOPED_TRACE(i);
    const std::string alone = bytesOf(fileName("alone", i));
    EXPECT_GT(alone.size(), 1000u);
    EXPECT_TRUE(alone == bytesOf(fileName("together", i)));
    pitchhost::RecordingReader reader{std::filesystem::path(fileName("together", i))};
    recording::Step step;
    int64_t steps = 0;
    while (reader.next(step)) ++steps;
    EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Marked) << reader.endText();
    EXPECT_EQ(steps, kRecordedFrames);
  }
}

namespace {

// Starts recording `match` into `file`, the log's entries collected.
int32_t startRecording(Match& match, const std::string& file, std::string& log) {
  matchSetLogSink(match, collect, &log);
  return matchRecordInputs(match, file.c_str());
}

}  // namespace

// Two recorders on one path, started together: exactly one records, the other is refused with
// the reason in its log before any step (its file is never emptied under the first), and the
// file re-runs as the one match.
TEST_F(SharedMatchTest, TwoRecordersOnOnePathOneRecordsTheOtherIsToldWhy) {
  constexpr int64_t kRecordedFrames = 100;
  recordMatch(0, "alone-0.rec", kRecordedFrames);
  recordMatch(1, "alone-1.rec", kRecordedFrames);
  Match* matches[2] = {matchCreate(), matchCreate()};
  std::string logs[2];
  int32_t results[2] = {-1, -1};
  std::latch together(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      together.arrive_and_wait();
      results[i] = startRecording(*matches[i], "both.rec", logs[i]);
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_EQ((results[0] == 0) + (results[1] == 0), 1) << results[0] << " " << results[1];
  const int winner = results[0] == 0 ? 0 : 1, loser = 1 - winner;
  EXPECT_EQ(results[loser], 1);
  EXPECT_NE(logs[loser].find("ERROR pitchcraftRecordInputs cannot open both.rec: another recording is writing it"),
            std::string::npos)
      << logs[loser];

  {
    pitchhost::MatchDriver driver(pitchhost::matchEngine(*matches[winner]), setupOf(winner));
    driver.start();
    while (!driver.finished() && driver.framesPlayed() < kRecordedFrames) driver.playFrame();
  }
  EXPECT_EQ(matchRecordInputs(*matches[winner], nullptr), 0);
  for (Match* m : matches) matchDestroy(m);
  EXPECT_TRUE(bytesOf("both.rec") == bytesOf(fileName("alone", winner)));

  // Once no recording holds it, the file is emptied for the next one, as before.
  Match* next = matchCreate();
  EXPECT_EQ(matchRecordInputs(*next, "both.rec"), 0);
  EXPECT_EQ(matchRecordInputs(*next, nullptr), 0);
  matchDestroy(next);
  EXPECT_LT(bytesOf("both.rec").size(), bytesOf(fileName("alone", winner)).size());
}

// A recorder in another process is refused the path that this one records into, alike. (Where
// death tests start the program anew, Windows, the child's own first call finds the path held.)
TEST_F(SharedMatchTest, AnotherProcessIsRefusedAPathThatARecordingHolds) {
  Match* holder = matchCreate();
  const int32_t holding = matchRecordInputs(*holder, "held.rec");
  EXPECT_EXIT(
      {
        Match* other = matchCreate();
        std::string log;
        const int32_t result = startRecording(*other, "held.rec", log);
        std::exit(result == 1 && log.find("another recording is writing it") != std::string::npos ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(holding, 0);
  EXPECT_EQ(matchRecordInputs(*holder, nullptr), 0);
  matchDestroy(holder);
  pitchhost::RecordingReader reader{std::filesystem::path("held.rec")};
  recording::Step step;
  EXPECT_FALSE(reader.next(step));
  EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Marked) << "kept whole: " << reader.endText();
}
