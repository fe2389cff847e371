// The match driver against a fake library: what it writes before each step, what it does with
// the outputs, and the worker handshake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "host/driver.h"

using namespace pitchhost;

namespace {

// A fake library: its record, the calls it saw, and a step that the test writes.
struct Fake {
  // The record is zeroed plain memory and rec is a view over it. A step therefore reads what the
  // driver wrote and leaves its outputs in the same bytes, with no copy between them.
  alignas(8) unsigned char record[kRecordSize] = {};
  RecordView rec{record};
  std::vector<std::string> calls;
  std::function<int32_t()> step = [] { return 0; };
  bool wrongLayout = false;
  // The worker.
  std::thread worker;
  // Atomic because the test's thread sets stop while the worker's loop reads it.
  std::atomic<bool> stop{false};
  std::atomic<int> inputChangesDuringSteps{0};
};
// The library's entry points are plain functions without a context argument, so they find their
// Fake through this pointer. It must be set before the driver calls any of them.
Fake* fake = nullptr;

void* getGameAdr() { return fake->record; }
// The wrong layout moves the address by 4 bytes, so that it disagrees with playerOffset while
// still lying in the record.
void* getPlayersAdr(int32_t t) { return fake->record + RecordView::playerOffset(t, 0) + (fake->wrongLayout ? 4 : 0); }
void seedRandom(int32_t s) { fake->calls.push_back("seed " + std::to_string(s)); }
// The three unnamed floats are not recorded. The angle and the half sizes are cut to whole
// numbers, so that the call can be compared as one exact string.
void init(int32_t n, int32_t control, int32_t end, float, float, float, float angle, float halfLength,
          float halfWidth) {
  fake->calls.push_back("init " + std::to_string(n) + " " + std::to_string(control) + " " + std::to_string(end) + " " +
                        std::to_string(static_cast<int>(angle)) + " " + std::to_string(static_cast<int>(halfLength)) +
                        " " + std::to_string(static_cast<int>(halfWidth)));
  fake->rec.set(rec::playersPerTeam, n);
  fake->rec.set(rec::state, int32_t{0});
}
int32_t update() { return fake->step(); }

// The worker polls like the library's and checks that the host leaves the record alone while
// a step is due.
int32_t startThread() {
  // The mutex word is the whole handshake: 1 means that a step is due, and the worker puts back 0
  // when its outputs are ready. The acquire load pairs with the release store at the end, so each
  // side sees the other's writes to the record.
  fake->worker = std::thread([] {
    auto mutex = fake->rec.mutexWord();
    while (!fake->stop) {
      if (mutex.load(std::memory_order_acquire) != 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      // Two of the host's inputs are sampled before the step and compared after it. The pause of
      // 300 microseconds keeps the word at 1 for longer, so that a host that writes too early is
      // caught. A step used with this worker must not write ballX or timer itself, or it would be
      // counted as the host.
      float ballBefore = fake->rec.get(rec::ballX);
      int32_t timerBefore = fake->rec.get(rec::timer);
      fake->step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      if (fake->rec.get(rec::ballX) != ballBefore || fake->rec.get(rec::timer) != timerBefore)
        ++fake->inputChangesDuringSteps;
      mutex.store(0, std::memory_order_release);
    }
  });
  return 0;
}
int32_t endThread() {
  fake->calls.push_back("end");
  // The flag must be set before the join, since the loop ends only when it sees it. After the join
  // the test may read what the worker wrote without a lock.
  fake->stop = true;
  fake->worker.join();
  return 0;
}

EngineApi fakeApi() {
  // One static table serves all the tests: the functions in it go through `fake` at each call, so
  // nothing in it belongs to a single test.
  static const LibraryExports exports = [] {
    LibraryExports e;
    e.getGameAdr = getGameAdr;
    e.getPlayersAdr = getPlayersAdr;
    e.pitchcraftInit = init;
    e.pitchcraftUpdate = update;
    e.pitchcraftStartThread = startThread;
    e.pitchcraftEndThread = endThread;
    e.pitchcraftSeedRandom = seedRandom;
    return e;
  }();
  return engineOver(exports);
}

// GoogleTest makes a new fixture for each test, so each starts with a zeroed record and an empty
// list of calls.
class DriverTest : public ::testing::Test {
protected:
  void SetUp() override { fake = &f; }
  void TearDown() override { fake = nullptr; }
  MatchSetup setup(int players = 2) {
    MatchSetup s;
    s.playersPerTeam = players;
    s.seed = 77;
    return s;
  }
  Fake f;
};

}  // namespace

TEST_F(DriverTest, SetsTheMatchUpAsAScriptDoes) {
  MatchSetup s = setup(5);
  s.gameEndMode = 4;
  MatchDriver d(fakeApi(), s);
  d.start();
  ASSERT_EQ(f.calls.size(), 2u);
  EXPECT_EQ(f.calls[0], "seed 77") << "the seed comes before the set-up";
  // In order: 5 players, control mode 0, end mode 4, angle 0, and the half sizes without their
  // fractions. The fake's init does not touch the goal's sizes, so the values checked below can
  // only have come from the driver.
  EXPECT_EQ(f.calls[1], "init 5 0 4 0 52 34");
  EXPECT_FLOAT_EQ(f.rec.get(rec::goalWidth), s.pitch.goalWidth);
  EXPECT_FLOAT_EQ(f.rec.get(rec::goalHeight), s.pitch.goalHeight);
  EXPECT_FLOAT_EQ(f.rec.get(rec::goalDepth), s.pitch.goalDepth);
}

TEST_F(DriverTest, RefusesALibraryWhosePlayerRecordsAreElsewhere) {
  f.wrongLayout = true;
  MatchDriver d(fakeApi(), setup());
  EXPECT_THROW(d.start(), HostError);
}

TEST_F(DriverTest, WritesTheWorldAndTheClockBeforeEveryStep) {
  MatchSetup s = setup(3);
  s.fps = 30;
  s.formationOnly = true;
  std::vector<int32_t> timers;
  std::vector<float> keeperY;
  bool formationOnlySeen = true;
  f.step = [&] {
    timers.push_back(f.rec.get(rec::timer));
    keeperY.push_back(f.rec.player(1, 0, playerRec::y));
    formationOnlySeen = formationOnlySeen && f.rec.get(rec::formationOnly) == 1;
    // Since each step clears the flag, formationOnlySeen stays true only if the driver writes the
    // flag again before every step, not just at the start.
    f.rec.set(rec::formationOnly, uint8_t{0});  // as the match set-up does
    // Team 1's goalkeeper is sent to the centre spot.
    f.rec.setPlayer(1, 0, playerRec::targetX, 0.0f);
    f.rec.setPlayer(1, 0, playerRec::targetY, 0.0f);
    return 0;
  };
  MatchDriver d(fakeApi(), s);
  d.start();
  for (int i = 0; i < 31; ++i) d.playFrame();
  EXPECT_EQ(timers.front(), 0);
  // The clock follows from the number of frames, not from adding a rounded frame time: at 30 fps
  // frame 1 is at 33 ms, frame 3 at 100 and frame 30 at 1000, where adding 33 each time would give
  // 990.
  EXPECT_EQ(timers[1], 33);
  EXPECT_EQ(timers[3], 100);
  EXPECT_EQ(timers.back(), 1000);
  EXPECT_TRUE(formationOnlySeen);
  // He runs toward the centre: the host wrote his new position before each step.
  EXPECT_LT(keeperY.back(), keeperY.front() - 2.0f);
  EXPECT_FLOAT_EQ(keeperY.back(), d.lastFrame().before.players[1][0].y);
  EXPECT_EQ(d.lastFrame().before.players[1][0].heading, 180.0f) << "facing his way, toward -Y";
}

TEST_F(DriverTest, CarriesOutAKickOnceAndKeepsAHeldBallAtTheFeet) {
  int stepNo = 0;
  f.step = [&] {
    ++stepNo;
    f.rec.set(rec::ballHoldDistance, 1.0f);
    f.rec.set(rec::teamIdxWithBall, int32_t{0});
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 2; ++i) {
        // Each player's target is the place where he stands, so nobody runs and the held ball's
        // place depends on the holder's position and heading alone.
        f.rec.setPlayer(t, i, playerRec::targetX, f.rec.player(t, i, playerRec::x));
        f.rec.setPlayer(t, i, playerRec::targetY, f.rec.player(t, i, playerRec::y));
      }
    if (stepNo <= 3) {  // player 1 holds the ball
      f.rec.set(rec::playerIdxWithBall, int32_t{1});
      f.rec.set(rec::kickBall, int32_t{0});
    } else if (stepNo == 4) {  // and kicks it along +X from where the library put it
      f.rec.set(rec::ballX, 1.0f);
      f.rec.set(rec::ballY, -20.0f);
      f.rec.set(rec::playerIdxWithBall, int32_t{-1});
      f.rec.set(rec::kickX, 12.0f);
      f.rec.set(rec::kickY, 0.0f);
      f.rec.set(rec::kickZ, 0.0f);
      f.rec.set(rec::kickBall, int32_t{1});
    }
    return 0;
  };
  MatchDriver d(fakeApi(), setup());
  d.start();
  for (int i = 0; i < 3; ++i) {
    const FrameInfo& fr = d.playFrame();
    const PlayerBody& holder = fr.after.players[0][1];
    float fx, fy;
    forwardOf(holder.heading, fx, fy);
    // The hold distance is 1, so the ball lies exactly one forward vector from the holder's
    // position after the step.
    EXPECT_NEAR(fr.after.ball.x, holder.x + fx, 1e-5f);
    EXPECT_NEAR(fr.after.ball.y, holder.y + fy, 1e-5f);
    EXPECT_FALSE(fr.newKick);
  }
  const FrameInfo& kick = d.playFrame();
  EXPECT_TRUE(kick.newKick);
  EXPECT_TRUE(kick.kickCarriedOut);
  // One frame at 12 m/s takes the ball from x = 1 to about 1.4, counted from the library's
  // position and not from the holder's feet. The tolerance leaves room for the drag.
  EXPECT_NEAR(kick.after.ball.x, 1.0f + 12.0f / 30.0f, 0.05f);
  float previousSpeed = kick.after.ball.vx;
  for (int i = 0; i < 20; ++i) {
    const FrameInfo& fr = d.playFrame();
    EXPECT_FALSE(fr.newKick) << "kickBall stays 1, but the kick is given once";
    // After step 4 the fake leaves the kick fields as they are. A kick carried out again would
    // bring the speed back up, so a speed that falls in each frame shows that it was given once.
    EXPECT_LT(fr.after.ball.vx, previousSpeed);
    previousSpeed = fr.after.ball.vx;
  }
}

TEST_F(DriverTest, APersonsKeysGoIntoTheRecordAndOnlyHisOwnKickTakesItsPower) {
  // Each case: one frame in open play in which the library kicks at 15 m/s, the kick marked as
  // player `kicker`'s; player 1 is the person's.
  const struct {
    const char* what;
    uint32_t keys;
    int32_t kicker;
    int32_t stateBefore;
    // The expected speed also says whose kick it is: above the library's 15 m/s the frame must be
    // marked as the person's.
    float speed;
    int32_t kickingTeam = 0;
  } cases[] = {
      {"his KeyPass kicks", kKeyPass | kKeyAimPlusY, 1, kStateHasBall, PhysicsParams{}.personKickSpeed},
      {"a kick without his KeyPass is the computer's", kKeyAimPlusY, 1, kStateHasBall, 15.0f},
      {"a team-mate's kick in the frame of his KeyPass", kKeyPass, 2, kStateHasBall, 15.0f},
      {"a serve is the computer's, whoever takes it", kKeyPass, 1, kStateMustServe, 15.0f},
      {"the reset key starts open play at once", kKeyPass | kKeyReset, 1, kStateOutside,
       PhysicsParams{}.personKickSpeed},
      {"the other side's kick while he still counts as the passer", kKeyPass, 1, kStateHasBall, 15.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own Fake and driver, so no role, key or kick order is left over from the
    // case before.
    Fake fresh;
    fake = &fresh;
    std::vector<uint32_t> keysSeen;
    int stepNo = 0;
    fresh.step = [&] {
      keysSeen.push_back(fresh.rec.get(rec::keyFlags));
      // The first step leaves player 1 on the ball in the case's stateBefore, and the second one
      // kicks. The state that the kicking frame starts from is thus the case's, though the kick
      // itself always reports kStateHasBall.
      const bool kick = ++stepNo == 2;
      fresh.rec.set(rec::state, kick ? kStateHasBall : c.stateBefore);
      fresh.rec.set(rec::controlMode, int32_t{2});
      fresh.rec.set(rec::controlledActor, int32_t{1});
      fresh.rec.set(rec::teamIdxWithBall, kick ? c.kickingTeam : int32_t{0});
      fresh.rec.set(rec::playerIdxWithBall, int32_t{kick ? -1 : 1});
      fresh.rec.set(rec::kickBall, int32_t{kick ? 1 : 0});
      fresh.rec.set(rec::kickX, 0.0f);
      fresh.rec.set(rec::kickY, 15.0f);
      // The role is written in team 0 in every case. In the last one the person's player is
      // therefore still marked as the passer while team 1 is the side that kicks.
      fresh.rec.setPlayer(0, c.kicker, playerRec::role, kick ? int32_t{kRolePassedBall} : int32_t{kRoleNoRole});
      return 0;
    };
    MatchSetup s = setup(3);
    s.controlMode = 2;
    MatchDriver d(fakeApi(), s);
    d.start();
    d.playFrame(PersonInput{0, 0.0f});
    const FrameInfo& kick = d.playFrame(PersonInput{c.keys, 1.0f});
    EXPECT_EQ(keysSeen.back(), c.keys) << "the person's keys, not the scripted person's";
    EXPECT_EQ(kick.keyFlags, c.keys);
    ASSERT_TRUE(kick.kickCarriedOut);
    EXPECT_EQ(kick.personKick, c.speed > 15.0f);
    // The ball's speed after one frame of drag, back to the speed it was given.
    float given = std::hypot(kick.after.ball.vx, kick.after.ball.vy);
    EXPECT_NEAR(given, c.speed, c.speed * 0.06f);
  }
  // `fresh` is gone after each round, so the pointer goes back to the fixture's own Fake.
  fake = &f;
}

TEST_F(DriverTest, TheWorkerGetsTheRecordOnlyThroughTheHandshake) {
  MatchSetup s = setup();
  s.mode = DriveMode::Worker;
  int steps = 0;
  f.step = [&] {
    ++steps;
    f.rec.setPlayer(0, 1, playerRec::targetX, 5.0f);
    // The step's number serves as its output: frame i must show i + 1, so outputs read too early
    // would show the number of the step before.
    f.rec.setPlayer(0, 1, playerRec::targetY, static_cast<float>(steps));
    return 0;
  };
  MatchDriver d(fakeApi(), s);
  d.start();
  for (int i = 0; i < 40; ++i) {
    const FrameInfo& fr = d.playFrame();
    EXPECT_EQ(fr.out.players[0][1].targetY, static_cast<float>(i + 1)) << "the outputs of this very step";
    EXPECT_FALSE(fr.stepCodeKnown);
  }
  EXPECT_EQ(d.stop(), 0);
  // The counter is a plain int that the worker writes. It is read only after stop() has ended and
  // joined the thread.
  EXPECT_EQ(steps, 40);
  EXPECT_EQ(f.inputChangesDuringSteps, 0);
  EXPECT_EQ(f.calls.back(), "end");
}

TEST_F(DriverTest, AWorkerThatNeverAnswersIsAnError) {
  MatchSetup s = setup();
  s.mode = DriveMode::Worker;
  s.workerTimeoutMs = 50;
  EngineApi api = fakeApi();
  api.pitchcraftStartThread = [](void*) { return 0; };  // says it runs, but nothing polls
  // The fake's own endThread would join a thread that was never started, which throws, so this
  // test replaces both thread calls.
  api.pitchcraftEndThread = [](void*) { return -1; };
  MatchDriver d(api, s);
  d.start();
  EXPECT_THROW(d.playFrame(), HostError);
  EXPECT_EQ(d.stop(), -1) << "no end request while a step is due";
}
