// Whole matches, played in-process by the simulated host of pitchcraft-sim (its physics carry
// out every kick order), in both driving modes: direct calls of pitchcraftUpdate, and the
// worker with the mutex handshake.
//
// Together the seeded matches below take every transition of the match's state machine that
// the report knows (host/report.h); the table of matches records what each one is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/exports.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "host/report.h"
#include "log/log.h"
#include "support/record_fixture.h"

namespace {

using Transition = std::pair<int32_t, int32_t>;

// What a match showed of the state machine.
struct Seen {
  std::set<Transition> transitions;
  bool goalBy[2] = {false, false};
  bool throwIn = false;        // out over a touch line
  bool corner = false;         // out over a goal line
  bool fetchDeadline = false;  // nobody reached the ball in time: the nearest player got it
  bool tackle = false;         // the ball taken from a holder by the other team
  bool endedByGoal = false;    // the goal that reached the end rule's count
};

struct Result {
  bool finished = false;
  int32_t goals[2] = {0, 0};
  int32_t timer = 0;
  int64_t frames = 0;
  Seen seen;
};

bool sameMatch(const Result& a, const Result& b) {
  return a.finished == b.finished && a.goals[0] == b.goals[0] && a.goals[1] == b.goals[1] && a.timer == b.timer &&
         a.frames == b.frames && a.seen.transitions == b.seen.transitions;
}

// A seeded match on the simulator's default pitch (105 x 68 metres, goals 7.32 wide), 30 host
// frames per second, unless a case says otherwise.
struct MatchCase {
  const char* covers;  // why the match is in its table
  int32_t seed;
  int32_t gameEndMode;      // 2: 3 minutes; 5: 3 goals
  int32_t controlMode = 0;  // 3: the scripted person passes, and some of those passes are offside
  int32_t playersPerTeam = 11;
  float halfLength = 52.5f;
  float halfWidth = 34.0f;
  int fps = 30;
};

bool onGoalLine(float servePosY, const pitchhost::Pitch& pitch) {
  return servePosY == pitch.centerY - pitch.halfLength + 1.0f || servePosY == pitch.centerY + pitch.halfLength - 1.0f;
}

Result play(const MatchCase& c, pitchhost::DriveMode mode) {
  pitchhost::MatchSetup setup;
  setup.seed = c.seed;
  setup.gameEndMode = c.gameEndMode;
  setup.controlMode = c.controlMode;
  setup.playersPerTeam = c.playersPerTeam;
  setup.pitch.halfLength = c.halfLength;
  setup.pitch.halfWidth = c.halfWidth;
  setup.fps = c.fps;
  setup.mode = mode;
  pitchhost::MatchDriver driver(inProcessEngine(), setup);
  driver.start();

  Result r;
  const int64_t maxFrames = int64_t{c.fps} * 60 * 30;  // 30 minutes of match time
  int32_t lastTeam = -1, lastHolder = -1;
  while (!driver.finished() && driver.framesPlayed() < maxFrames) {
    const pitchhost::FrameInfo& f = driver.playFrame();
    const pitchhost::StepOutputs& out = f.out;
    if (f.stateBefore != out.state) r.seen.transitions.insert({f.stateBefore, out.state});
    if (out.state == StateOutside && f.stateBefore == StateHasBall) {
      (onGoalLine(out.servePosY, setup.pitch) ? r.seen.corner : r.seen.throwIn) = true;
    }
    bool scored = false;
    for (int t = 0; t < 2; ++t) {
      if (out.goals[t] > r.goals[t]) r.seen.goalBy[t] = scored = true;
      r.goals[t] = out.goals[t];
    }
    if (scored && out.state == StateFinished) r.seen.endedByGoal = true;
    if (f.stateBefore == StateHasBall && out.state == StateHasBall && lastHolder >= 0 && out.playerIdxWithBall >= 0 &&
        out.teamIdxWithBall == 1 - lastTeam) {
      r.seen.tackle = true;
    }
    lastTeam = out.teamIdxWithBall;
    lastHolder = out.playerIdxWithBall;
    r.timer = f.timer;
  }
  r.finished = driver.finished();
  r.frames = driver.framesPlayed();
  EXPECT_EQ(driver.stop(), 0);
  return r;
}

}  // namespace

class WholeMatchTest : public RecordTest {
protected:
  void TearDown() override {
    pitchcraftSeedRandom(0);  // the seed outlives the record: later tests expect the clock
    RecordTest::TearDown();
  }

  // The record as a freshly loaded library has it: a seed replays a match only from there,
  // since a few counters of the record outlive a match set-up.
  void freshLibrary() {
    game = Game{};
    game.infoLevel = game.warningLevel = game.errorLevel = 3;
    logOpen(game);
  }

  bool loggedFetchDeadline() const {
    for (const std::string& e : logEntries()) {
      if (e.rfind("StateOutsideFindBall: playerIdxWithBall=-1 timer=", 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(WholeMatchTest, TwoSeededMatchesTakeEveryKnownTransitionAndNoOther) {
  const MatchCase matches[] = {
      {"the end by time; a goal by team 0, a throw-in, the fetch deadline, tackles, catches", 14, 2},
      {"the end by the third goal, by team 1; offside, a corner, the fetch deadline", 25, 5, 3},
  };
  Seen all;
  for (const MatchCase& c : matches) {
    SCOPED_TRACE(c.covers);
    freshLibrary();
    Result r = play(c, pitchhost::DriveMode::Direct);
    EXPECT_TRUE(r.finished) << "after " << r.frames << " frames";
    all.transitions.insert(r.seen.transitions.begin(), r.seen.transitions.end());
    for (int t = 0; t < 2; ++t) all.goalBy[t] = all.goalBy[t] || r.seen.goalBy[t];
    all.throwIn = all.throwIn || r.seen.throwIn;
    all.corner = all.corner || r.seen.corner;
    all.fetchDeadline = all.fetchDeadline || loggedFetchDeadline();
    all.tackle = all.tackle || r.seen.tackle;
    all.endedByGoal = all.endedByGoal || r.seen.endedByGoal;
  }

  // The report's list of the state machine's transitions (one from any state stands for every
  // state): the matches take each of them, and no other.
  const auto covers = [](const pitchhost::Transition& known, const Transition& seen) {
    return (known.from == pitchhost::kAnyState || known.from == seen.first) && known.to == seen.second;
  };
  for (const pitchhost::Transition& t : pitchhost::kKnownTransitions) {
    const bool taken = std::any_of(all.transitions.begin(), all.transitions.end(),
                                   [&](const Transition& seen) { return covers(t, seen); });
    EXPECT_TRUE(taken) << pitchhost::transitionName(t.from, t.to) << " (" << t.what << ")";
  }
  for (const Transition& seen : all.transitions) {
    const bool known = std::any_of(pitchhost::kKnownTransitions.begin(), pitchhost::kKnownTransitions.end(),
                                   [&](const pitchhost::Transition& t) { return covers(t, seen); });
    EXPECT_TRUE(known) << "not in the report's list: " << pitchhost::transitionName(seen.first, seen.second);
  }
  EXPECT_TRUE(all.goalBy[0]);
  EXPECT_TRUE(all.goalBy[1]);
  EXPECT_TRUE(all.endedByGoal);
  EXPECT_TRUE(all.throwIn);
  EXPECT_TRUE(all.corner);
  EXPECT_TRUE(all.fetchDeadline);
  EXPECT_TRUE(all.tackle);
}

TEST_F(WholeMatchTest, MatchesFinishUnderEitherEndRuleInBothDrivingModes) {
  // Short enough for the worker, which looks for a step due every 10 ms while it is idle.
  const MatchCase matches[] = {
      {"3 minutes, 11 a side, 5 host frames a second", 3, 2, 0, 11, 52.5f, 34.0f, 5},
      {"3 goals, 3 a side on a small pitch, 10 host frames a second", 3, 5, 0, 3, 25.0f, 15.0f, 10},
  };
  for (const MatchCase& c : matches) {
    SCOPED_TRACE(c.covers);
    freshLibrary();
    const Result direct = play(c, pitchhost::DriveMode::Direct);
    EXPECT_TRUE(direct.finished) << "after " << direct.frames << " frames";
    if (c.gameEndMode == 2) {
      EXPECT_GT(direct.timer, 180000);
    } else {
      EXPECT_TRUE(direct.goals[0] == 3 || direct.goals[1] == 3) << direct.goals[0] << ":" << direct.goals[1];
    }
    freshLibrary();
    const Result worker = play(c, pitchhost::DriveMode::Worker);
    EXPECT_TRUE(sameMatch(direct, worker)) << "the worker plays the very same steps";
  }
}

// A driver whose frames leave out the world before and after them plays the very same frames.
TEST_F(WholeMatchTest, FramesWithoutTheirWorldsAreTheSameFrames) {
  struct Frame {
    pitchhost::FrameInfo info;
    pitchhost::World world;
  };
  auto playFrames = [this](bool frameWorlds, int32_t controlMode) {
    freshLibrary();
    pitchhost::MatchSetup setup;
    setup.seed = 25;
    setup.gameEndMode = 2;
    setup.controlMode = controlMode;
    setup.frameWorlds = frameWorlds;
    pitchhost::MatchDriver driver(inProcessEngine(), setup);
    driver.start();
    std::vector<Frame> frames;
    while (!driver.finished()) frames.push_back({driver.playFrame(), driver.world()});
    return frames;
  };
  auto bytesOf = [](const auto& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  for (int32_t controlMode : {0, 3}) {
    SCOPED_TRACE(controlMode);
    const std::vector<Frame> full = playFrames(true, controlMode), lean = playFrames(false, controlMode);
    ASSERT_EQ(full.size(), lean.size());
    int differences = 0;
    for (size_t i = 0; i < full.size() && differences < 5; ++i) {
      const pitchhost::FrameInfo &a = full[i].info, &b = lean[i].info;
      const bool same =
          a.frame == b.frame && a.timer == b.timer && a.dtMs == b.dtMs && a.keyFlags == b.keyFlags &&
          a.stateBefore == b.stateBefore && bytesOf(a.out) == bytesOf(b.out) && a.stepCode == b.stepCode &&
          a.stepCodeKnown == b.stepCodeKnown && a.newKick == b.newKick && a.personKick == b.personKick &&
          a.kickCarriedOut == b.kickCarriedOut && a.invalidKick == b.invalidKick &&
          a.invalidTargets == b.invalidTargets && bytesOf(full[i].world) == bytesOf(lean[i].world) &&
          bytesOf(a.after) == bytesOf(full[i].world) && bytesOf(b.before) == bytesOf(pitchhost::World{}) &&
          bytesOf(b.after) == bytesOf(pitchhost::World{});
      if (!same) {
        ++differences;
        ADD_FAILURE() << "frame " << i << " differs";
      }
    }
  }
}
