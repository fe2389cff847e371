#include "bridge/worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "bridge/exports.h"
#include "log/log.h"
#include "platform/game_memory.h"
#include "platform/platform.h"
#include "platform/thread_order.h"
#include "support/record_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kRunning = "pitchcraftUpdateThread called. The thread is now running. State=";

// The record's handshake words as the host touches them: whole 32-bit atomic accesses.
void setMutex(int32_t value) { std::atomic_ref<int32_t>(game.mutex).store(value, std::memory_order_release); }
int32_t mutexNow() { return std::atomic_ref<int32_t>(game.mutex).load(std::memory_order_acquire); }
uint32_t handleNow() { return std::atomic_ref<uint32_t>(game.hThread).load(std::memory_order_relaxed); }

// Polls until `condition` holds; generous, for sanitizers and wine on a busy machine.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 20s) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    platform::sleepMilliseconds(1);
  }
  return true;
}

bool ended(uint32_t handle, int32_t& code) { return platform::threadExitCode(handle, code); }

// True when `expected` occurs in `entries` in this order, each directly after the one before.
bool containsRun(const std::vector<std::string>& entries, const std::vector<std::string>& expected) {
  return std::search(entries.begin(), entries.end(), expected.begin(), expected.end()) != entries.end();
}

std::string joined(const std::vector<std::string>& entries) {
  std::string all;
  for (const std::string& e : entries) all += e + "\n";
  return all;
}

std::vector<std::string> from(const std::vector<std::string>& entries, size_t first) {
  return std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(std::min(first, entries.size())),
                                  entries.end());
}

}  // namespace

class WorkerTest : public RecordTest {
protected:
  void TearDown() override {
    bridge::endWorkerForUnload();  // no worker outlives its test
    RecordTest::TearDown();
  }

  // Starts the worker and waits for its first entry.
  void start() {
    ASSERT_EQ(pitchcraftStartThread(), 0);
    ASSERT_NE(handleNow(), 0u);
    ASSERT_TRUE(eventually([&] { return hasEntryStartingWith(kRunning); })) << joined(logEntries());
  }

  // One handshake as the script drives it: 1, then wait until the word is no longer 1.
  bool handshake() {
    setMutex(1);
    return eventually([] { return mutexNow() != 1; });
  }

  bool hasEntryStartingWith(const std::string& prefix) const {
    for (const std::string& e : logEntries()) {
      if (e.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(WorkerTest, RunsOneStepPerHandshakeUntilEnded) {
  ASSERT_NO_FATAL_FAILURE(start());
  const uint32_t handle = handleNow();
  EXPECT_EQ(platform::threadsRunning(), 1);
  for (int32_t step = 1; step <= 3; ++step) {
    ASSERT_TRUE(handshake());
    EXPECT_EQ(mutexNow(), 0);
    EXPECT_EQ(game.stepCounter, step);
  }
  EXPECT_NE(game.state, StateInitGame) << "the steps ran the match";

  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(handleNow(), 0u);
  EXPECT_EQ(platform::threadsRunning(), 0);
  EXPECT_EQ(mutexNow(), 0);

  auto entries = logEntries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], "pitchcraftStartThread called");
#if defined(_WIN32)
  // The handle is closed by now; the identifier was the thread's, not the handle's value.
  EXPECT_NE(entries[1], "Created thread with ID: " + std::to_string(handle));
  EXPECT_EQ(entries[1].rfind("Created thread with ID: ", 0), 0u) << entries[1];
#else
  EXPECT_EQ(entries[1], "Created thread with ID: " + std::to_string(handle)) << "one identifier for both";
#endif
  EXPECT_EQ(entries[2], std::string(kRunning) + "0 mutex=0");
  EXPECT_TRUE(containsRun(entries, {"pitchcraftEndThread called", "CloseHandle(hThread) successful."}))
      << joined(entries);
  EXPECT_EQ(entries.back(), "CloseHandle(hThread) successful.") << "an ended worker logs nothing more";
  EXPECT_FALSE(hasEntryStartingWith("pitchcraftUpdateThread terminate")) << "it was ended, not told to end";
}

TEST_F(WorkerTest, StartAndEndAreLoggedAtTheirLevels) {
  game.infoLevel = 1;
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"pitchcraftStartThread called", std::string(kRunning) + "0 mutex=0",
                                                    "pitchcraftEndThread called", "CloseHandle(hThread) successful."}));
}

#if !defined(_WIN32)
// The probe is the worker's first look at anything in each pass: here it hands over a step
// before the worker has looked at the word once, and then sees how many steps ran before the
// worker's second look, which comes after a sleep if it slept.
namespace {
std::atomic<int> probeCalls{0};
std::atomic<int32_t> stepsAtSecondProbe{-1};
bool probeThatHandsOverAStep() {
  int call = ++probeCalls;
  if (call == 1) setMutex(1);
  if (call == 2) stepsAtSecondProbe = game.stepCounter;
  return false;
}
}  // namespace

TEST_F(WorkerTest, AStepDueBeforeTheFirstPollRunsWithoutSleepingFirst) {
  probeCalls = 0;
  stepsAtSecondProbe = -1;
  platform::setLoadMenuProbe(probeThatHandsOverAStep);
  ASSERT_EQ(pitchcraftStartThread(), 0);
  EXPECT_TRUE(eventually([] { return probeCalls >= 2; }));
  platform::setLoadMenuProbe(nullptr);
  EXPECT_EQ(stepsAtSecondProbe, 1);
  EXPECT_EQ(mutexNow(), 0);
}

// A stop that comes after the worker's last look before a step (here: an unload's, which
// does not wait for a step to be handed back) ends it once that step has handed the record
// back, not one more pass and poll later.
namespace {
std::thread unloader;
std::atomic<bool> unloaderStarted{false};
bool probeThatStopsTheWorkerBeforeItsStep() {
  if (++probeCalls == 1) {
    const int waitsBefore = endWaitsBegun();
    setMutex(1);
    unloader = std::thread(bridge::endWorkerForUnload);
    unloaderStarted = true;
    eventually([&] { return endWaitsBegun() > waitsBefore; });  // the stop is requested
  }
  return false;
}
}  // namespace

TEST_F(WorkerTest, AStopDuringAStepEndsTheWorkerRightAfterIt) {
  probeCalls = 0;
  unloaderStarted = false;
  platform::setLoadMenuProbe(probeThatStopsTheWorkerBeforeItsStep);
  ASSERT_EQ(pitchcraftStartThread(), 0);
  ASSERT_TRUE(eventually([] { return unloaderStarted.load(); }));
  unloader.join();  // the worker has ended
  platform::setLoadMenuProbe(nullptr);
  EXPECT_EQ(game.stepCounter, 1) << "the step that was due ran";
  EXPECT_EQ(mutexNow(), 0) << "and handed the record back";
  EXPECT_EQ(probeCalls, 1) << "the worker began another pass after the stop";
  EXPECT_EQ(platform::threadsRunning(), 0);
}

// The worker's own end call, when the load menu opens, is refused like the script's when the
// host has cleared hThread: the worker then goes on serving the script.
namespace {
bool probeThatOpensTheMenuOnce() { return ++probeCalls == 1; }
}  // namespace

TEST_F(WorkerTest, AWorkerWhoseOwnEndIsRefusedGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start());
  const uint32_t handle = handleNow();
  const size_t before = logEntries().size();
  probeCalls = 0;
  std::atomic_ref<uint32_t>(game.hThread).store(0, std::memory_order_relaxed);
  platform::setLoadMenuProbe(probeThatOpensTheMenuOnce);
  int32_t code;
  ASSERT_TRUE(eventually([&] { return probeCalls >= 2 || ended(handle, code); }));
  platform::setLoadMenuProbe(nullptr);
  ASSERT_FALSE(ended(handle, code)) << "the worker ended although its end was refused";
  EXPECT_EQ(from(logEntries(), before),
            (std::vector<std::string>{"Loadmenu is open. Cancel game.", "pitchcraftEndThread called",
                                      "WARNING pitchcraftEndThread called but hThread==0"}));
  std::atomic_ref<uint32_t>(game.hThread).store(handle, std::memory_order_relaxed);
  ASSERT_TRUE(handshake());
  EXPECT_EQ(game.stepCounter, 1);
  EXPECT_EQ(pitchcraftEndThread(), 0);
}
#endif

TEST_F(WorkerTest, ValuesOtherThanOneAndMinusOneMeanIdle) {
  ASSERT_NO_FATAL_FAILURE(start());
  for (int32_t value : {7, 2, -2, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(value);
    setMutex(value);
    platform::sleepMilliseconds(35);  // several polls
    EXPECT_EQ(mutexNow(), value) << "the worker writes only after a step";
    EXPECT_EQ(game.stepCounter, 0);
    EXPECT_EQ(platform::threadsRunning(), 1);
  }
  ASSERT_TRUE(handshake());
  EXPECT_EQ(game.stepCounter, 1);
}

TEST_F(WorkerTest, MinusOneEndsTheWorkerWhichKeepsItsHandleUntilReleased) {
  ASSERT_NO_FATAL_FAILURE(start());
  const uint32_t handle = handleNow();
  int32_t code = 99;
  const auto told = Clock::now();
  setMutex(-1);
  ASSERT_TRUE(eventually([&] { return ended(handle, code); }));
  // One poll is 10 ms; the bound only keeps a loaded machine from failing the test.
  EXPECT_LT(Clock::now() - told, 2s);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(logEntries().back(), "pitchcraftUpdateThread terminate normally. State=0 mutex=-1");
  EXPECT_EQ(handleNow(), handle) << "the stale handle stays until pitchcraftEndThread";
  EXPECT_EQ(game.stepCounter, 0);

  // A new start would race with the end the script asked for: refused until it writes 0.
  EXPECT_EQ(pitchcraftStartThread(), -1);
  EXPECT_EQ(logEntries().back(), "ERROR pitchcraftStartThread called but game.mutex<0");
  EXPECT_EQ(handleNow(), handle);
  EXPECT_EQ(mutexNow(), -1);

  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(logEntries().back(), "CloseHandle(hThread) successful.");
  EXPECT_EQ(handleNow(), 0u);
  EXPECT_EQ(mutexNow(), -1) << "not pitchcraftEndThread's to change";

  EXPECT_EQ(pitchcraftEndThread(), -1);
  EXPECT_EQ(logEntries().back(), "WARNING pitchcraftEndThread called but hThread==0");
}

TEST_F(WorkerTest, RefusedCallsChangeNothing) {
  enum class Call { Start, End };
  struct Case {
    const char* name;
    Call call;
    int32_t mutex;
    uint32_t hThread;
    int32_t warningLevel;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"end while a step is due",
       Call::End,
       1,
       0x1234,
       3,
       {"pitchcraftEndThread called",
        "WARNING pitchcraftEndThread called but game.mutex==1 (cleo script may be waiting forever)"}},
      {"that warning is of level 2", Call::End, 1, 0x1234, 1, {"pitchcraftEndThread called"}},
      {"end without a handle",
       Call::End,
       0,
       0,
       1,
       {"pitchcraftEndThread called", "WARNING pitchcraftEndThread called but hThread==0"}},
      {"start while an end is requested",
       Call::Start,
       -1,
       0x1234,
       3,
       {"pitchcraftStartThread called", "ERROR pitchcraftStartThread called but game.mutex<0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logOpen(game);
    logInfo(game, 1, c.name);  // an entry never repeats the one before: this one separates the cases
    game.warningLevel = c.warningLevel;
    setMutex(c.mutex);
    game.hThread = c.hThread;
    EXPECT_EQ(c.call == Call::Start ? pitchcraftStartThread() : pitchcraftEndThread(), -1);
    auto entries = logEntries();
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.end()), c.entries);
    EXPECT_EQ(mutexNow(), c.mutex);
    EXPECT_EQ(game.hThread, c.hThread);
    EXPECT_EQ(platform::threadsRunning(), 0);
  }
}

TEST_F(WorkerTest, AHandleTheLibraryDidNotCreateIsNeverClosed) {
  // hThread is host memory: a value the library never handed out is reported as a failed
  // release and cleared, but whatever it may name in the process stays open.
#if defined(_WIN32)
  HANDLE hosts = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(hosts, nullptr);
  game.hThread = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hosts));
#else
  game.hThread = 0x1234;
#endif
  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"pitchcraftEndThread called", "CloseHandle(hThread) failed."}));
  EXPECT_EQ(game.hThread, 0u);
#if defined(_WIN32)
  DWORD flags;
  EXPECT_TRUE(GetHandleInformation(hosts, &flags)) << "the host's handle was closed";
  CloseHandle(hosts);
#endif
}

TEST_F(WorkerTest, ARestartLeavesExactlyOneWorker) {
  for (bool oldOneEnded : {false, true}) {
    SCOPED_TRACE(oldOneEnded ? "the old worker had ended" : "the old worker still ran");
    ASSERT_NO_FATAL_FAILURE(start());
    const uint32_t old = handleNow();
    if (oldOneEnded) {
      int32_t code;
      setMutex(-1);
      ASSERT_TRUE(eventually([&] { return ended(old, code); }));
      setMutex(0);  // as the script must before a start
    }
    logOpen(game);
    ASSERT_EQ(pitchcraftStartThread(), 0);
    EXPECT_LE(platform::threadsRunning(), 1) << "the old worker has ended when the start returns";
    const uint32_t fresh = handleNow();
    EXPECT_NE(fresh, 0u);
    auto entries = logEntries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1],
              "ERROR hThread!=0. Previous thread was not destroyed. To prevent this bug try multiThread=0 in "
              "Pitchcraft.ini.");
    ASSERT_TRUE(eventually([&] { return hasEntryStartingWith(kRunning); }));
    EXPECT_EQ(platform::threadsRunning(), 1);
#if !defined(_WIN32)
    int32_t code;
    EXPECT_FALSE(platform::threadExitCode(old, code)) << "the old handle was released";
#endif
    const int32_t before = game.stepCounter;
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(handshake());
      EXPECT_EQ(game.stepCounter, before + i) << "one step per handshake";
    }
    EXPECT_EQ(pitchcraftEndThread(), 0);
    EXPECT_EQ(platform::threadsRunning(), 0);
  }
}

// The orderings below are made, not hoped for: ThreadOrder runs the new worker up to its first
// poll before pitchcraftStartThread goes on, and keeps it asleep there until the test lets it go.

TEST_F(WorkerTest, TheWorkerFindsItsHandleWhenItRunsBeforeItsCreatorGoesOn) {
  // The worker's first look at hThread must find the handle that its creator stores after the
  // creation: it is held until then, or it would end at once.
  ThreadOrder order;
  ASSERT_EQ(pitchcraftStartThread(), 0);
  ASSERT_TRUE(order.parked()) << "it runs up to its first poll, and sleeps there:\n" << joined(logEntries());
  EXPECT_EQ(from(logEntries(), 2), std::vector<std::string>{std::string(kRunning) + "0 mutex=0"});
  order.letGo();
  ASSERT_TRUE(handshake());
  EXPECT_EQ(game.stepCounter, 1);
  EXPECT_EQ(pitchcraftEndThread(), 0);
}

TEST_F(WorkerTest, TheLoadMenuCancelsTheWorkerWhileTheScriptWaits) {
  // The menu opens while the worker sleeps in its poll, and then the script hands a step over
  // and waits: the worker sees the menu with the step due.
  GameMemory memory;
  if (!memory.available())
    GTEST_SKIP() << "the stand-in of the game's image does not cover 0xB7CB49 and 0xBA68A5 in this build";
  ThreadOrder order;
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(order.parked());
  const uint32_t handle = handleNow();
  memory.openLoadMenu();
  setMutex(1);
  order.letGo();
  int32_t code = 99;
  ASSERT_TRUE(eventually([&] { return ended(handle, code); }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(mutexNow(), 0) << "the waiting script is released";
  EXPECT_EQ(game.stepCounter, 0) << "without the step";
  EXPECT_EQ(game.state, StateInitGame);
  EXPECT_EQ(handleNow(), handle) << "the handle stays until the script releases it";
  EXPECT_EQ(platform::threadsRunning(), 0);
  // The worker's own end call is not refused: it ends the worker and nothing else is written.
  EXPECT_EQ(from(logEntries(), 2),
            (std::vector<std::string>{std::string(kRunning) + "0 mutex=0", "Loadmenu is open. Cancel game.",
                                      "pitchcraftEndThread called"}));

  memory.set(0, 0);
  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(logEntries().back(), "CloseHandle(hThread) successful.");
  EXPECT_EQ(handleNow(), 0u);
}

TEST_F(WorkerTest, AnEndWhileAStepIsDueIsRefusedAndTheStepStillRuns) {
  // The end comes while the worker sleeps with the step due: an end that asked the worker to
  // stop, or waited for it, would lose the step the script waits for.
  ThreadOrder order;
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(order.parked());
  const uint32_t handle = handleNow();
  setMutex(1);
  EXPECT_EQ(pitchcraftEndThread(), -1);
  EXPECT_EQ(logEntries().back(),
            "WARNING pitchcraftEndThread called but game.mutex==1 (cleo script may be waiting forever)");
  EXPECT_EQ(handleNow(), handle);
  order.letGo();
  ASSERT_TRUE(eventually([] { return mutexNow() != 1; }));
  EXPECT_EQ(mutexNow(), 0);
  EXPECT_EQ(game.stepCounter, 1);
  ASSERT_TRUE(handshake()) << "the worker goes on";
  EXPECT_EQ(game.stepCounter, 2);
  EXPECT_EQ(pitchcraftEndThread(), 0);
}

TEST_F(WorkerTest, AnEndDuringAPollEndsTheWorkerWhenItWakes) {
  // The request is made while the worker sleeps: it finds it when it wakes and ends without a
  // step or an entry of its own, and the call returns once it has ended.
  ThreadOrder order;
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(order.parked());
  const size_t before = logEntries().size();
  std::atomic<int32_t> result{99};
  std::thread script([&] { result = pitchcraftEndThread(); });
  const bool returned = eventually([&] { return result != 99; });
  if (!returned) setMutex(-1);  // a worker deaf to the request still ends on -1: no hang
  script.join();
  EXPECT_TRUE(returned) << "the end waited for a worker that did not notice it";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(from(logEntries(), before),
            (std::vector<std::string>{"pitchcraftEndThread called", "CloseHandle(hThread) successful."}));
  EXPECT_EQ(game.stepCounter, 0);
  EXPECT_EQ(handleNow(), 0u);
  EXPECT_EQ(platform::threadsRunning(), 0);
}

TEST_F(WorkerTest, AWorkerThatFindsNoHandleEndsAtOnce) {
  setMutex(1);
  EXPECT_EQ(pitchcraftUpdateThread(nullptr), -1);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"ERROR pitchcraftUpdateThread called but hThread==0"});
  EXPECT_EQ(game.stepCounter, 0);
  EXPECT_EQ(mutexNow(), 1);
}

#if !defined(_WIN32)
namespace {
int32_t idleBody(void*) { return 0; }
}  // namespace

TEST_F(WorkerTest, AFailedCreationReturnsTheSystemsCode) {
  // Hold every thread the platform can give, so the next creation fails.
  std::vector<uint32_t> held;
  for (;;) {
    platform::ThreadStart s = platform::createHeldThread(platform::ThreadKind::Worker, idleBody, nullptr);
    if (s.handle == 0) break;
    held.push_back(s.handle);
    ASSERT_LT(held.size(), 100u);
  }
  logOpen(game);
  setMutex(7);
  const int32_t code = pitchcraftStartThread();
  for (uint32_t h : held) {
    platform::releaseThread(h);
    platform::closeThread(h);
  }
  EXPECT_GT(code, 0);
  EXPECT_EQ(logEntries(),
            (std::vector<std::string>{
                "pitchcraftStartThread called", "Created thread with ID: 0",
                "ERROR pitchcraftStartThread could not create thread. GetLastError()=" + std::to_string(code)}));
  EXPECT_EQ(handleNow(), 0u);
  EXPECT_EQ(mutexNow(), 0);
}
#endif

// The script and the worker hand the record back and forth many times: every handshake must
// run exactly one step, and the script must never see a step that is not complete.
TEST_F(WorkerTest, ManyHandshakesRunOneCompleteStepEach) {
  constexpr int kHandshakes = 2000;
  game.infoLevel = game.warningLevel = game.errorLevel = 1;
  pitchcraftInit(11, 0, 99, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);  // end mode 99: never over
  game.goalWidth = 6.0f;
  game.goalHeight = 2.0f;
  game.goalDepth = 1.5f;
  ASSERT_NO_FATAL_FAILURE(start());

  int32_t estimate = 0;
  int32_t stepCounter = 0;
  for (int i = 1; i <= kHandshakes; ++i) {
    // The script's inputs: its players walk to their targets, the ball rolls, the clock runs.
    for (Team& team : game.team) {
      for (Player& p : team.players) {
        p.x = p.targetX;
        p.y = p.targetY;
      }
    }
    game.ballX = static_cast<float>(i % 50) - 25.0f;
    game.ballY = static_cast<float>(i % 70) - 35.0f;
    game.timer = i * 20;
    game.keyFlags = 0x40;  // a key without meaning: the step end clears it
    setMutex(1);
    // Watch closely at first, so that the next 1 often comes before the worker looks again,
    // then without holding a processor while the worker sleeps.
    const auto handedOver = Clock::now();
    while (mutexNow() == 1) {
      ASSERT_LT(Clock::now() - handedOver, 20s) << "handshake " << i << " never came back";
      if (Clock::now() - handedOver < 200us) {
        platform::yieldProcessor();
      } else {
        platform::sleepMilliseconds(1);
      }
    }
    ASSERT_EQ(mutexNow(), 0);
    // The step's last writes are all there, and exactly one step ran (open play restarts the
    // step counter once it passes 1).
    ASSERT_TRUE(game.stepCounter == stepCounter + 1 || game.stepCounter == 0) << game.stepCounter;
    stepCounter = game.stepCounter;
    estimate = estimate + 1 > 5 ? 0 : estimate + 1;
    ASSERT_EQ(game.estimateCounter, estimate);
    ASSERT_EQ(game.lastTime, game.timer);
    ASSERT_EQ(game.lastBallX, game.ballX);
    ASSERT_EQ(game.keyFlags, 0u);
  }
  EXPECT_NE(game.state, StateInitGame);
  EXPECT_EQ(pitchcraftEndThread(), 0);
}
