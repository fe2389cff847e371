#include "abi_fixture.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

using namespace host;

TEST_F(AbiTest, LoadEmptiesTheLogAndWritesTwoEntries) {
  EXPECT_TRUE(isFreshLog(logFile()));
  EXPECT_EQ(i32(208), 3) << "infoLevel";
  EXPECT_EQ(i32(212), 3) << "warningLevel";
  EXPECT_EQ(i32(216), 3) << "errorLevel";
  EXPECT_EQ(record_[204], 0) << "logToConsole";
  EXPECT_GE(i32(1064), 2) << "logCounter";
}

// getAdrOf serves a player's fields from x to heading (offsets 0 to 28, whole words); anything
// else gets 0. The one table of the exported addresses, against the library a host loads.
TEST_F(AbiTest, AddressesByOffset) {
  struct Case {
    int32_t team, player, offset;
    bool served;
  };
  const Case cases[] = {
      {0, 0, 0, true},   {1, 0, 0, true},  {0, 10, 28, true}, {1, 3, 4, true},
      {0, 0, 32, false}, {0, 0, 2, false}, {0, 0, -4, false}, {0, 0, 36, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.team << "," << c.player << "," << c.offset);
    ::testing::internal::CaptureStdout();
    void* p = getAdrOf(c.team, c.player, c.offset);
    EXPECT_EQ(captured(), "Pitchcraft: getAdrOf was called \n");
    if (c.served) {
      EXPECT_EQ(offsetOf(p), static_cast<intptr_t>(player(c.team, c.player)) + c.offset);
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
  EXPECT_EQ(offsetOf(getPlayersAdr(0)), static_cast<intptr_t>(kFirstPlayer));
  EXPECT_EQ(offsetOf(getPlayersAdr(1)) - offsetOf(getPlayersAdr(0)), static_cast<intptr_t>(kTeamStride));
  ::testing::internal::CaptureStdout();
  myfunc();
  EXPECT_EQ(captured(), "Pitchcraft: func was called \n");
}

TEST_F(AbiTest, InitTakesSingleFloatsAndClearsAllElevenSlotsOfBothTeams) {
  std::memset(record_ + 224, 0x5A, 832);  // both team records
  setI32(80, 7);                          // mutex
  setI32(32, 123);                        // ballX bits
  pitchcraftInit(5, 3, 4, 1.5f, -2.5f, 0.25f, 0.0f, 40.0f, 25.0f);

  EXPECT_EQ(i32(0), 5);
  EXPECT_EQ(i32(72), 3);
  EXPECT_EQ(i32(112), 4);
  EXPECT_EQ(f32(4), 1.5f);
  EXPECT_EQ(f32(8), -2.5f);
  EXPECT_EQ(f32(12), 0.25f);
  EXPECT_EQ(f32(16), 0.0f);
  EXPECT_EQ(f32(20), 40.0f);
  EXPECT_EQ(f32(24), 25.0f);
  EXPECT_EQ(i32(28), 0) << "state";
  EXPECT_EQ(i32(108), 0) << "stateTimeout";
  EXPECT_EQ(i32(80), 7) << "mutex is the host's";
  EXPECT_EQ(i32(32), 123) << "the ball is the host's";
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(i32(224 + 416 * t + 408), 0) << "opponent link of team " << t;
    for (int p = 0; p < 11; ++p) {
      SCOPED_TRACE(::testing::Message() << "team " << t << " player " << p);
      size_t base = player(t, p);
      for (size_t cleared : {4, 8, 12, 16, 24, 32}) EXPECT_EQ(i32(base + cleared), 0) << cleared;
      for (size_t kept : {0, 20, 28}) EXPECT_EQ(i32(base + kept), 0x5A5A5A5A) << kept;
    }
  }
}

TEST_F(AbiTest, UnloadAndLoadAgainGivesAFreshRecordAndLog) {
  // A script extender unloads and reloads the library once per game session.
  for (int session = 0; session < 300; ++session) {
    SCOPED_TRACE(session);
    std::memset(record_, 0xA5, kRecordSize);
    library_.unload();
    if (session == 0) {
      std::string log = logFile();
      EXPECT_NE(log.find("Pitchcraft.dll DLL_PROCESS_DETACH\r\n\r\n\r\n"), std::string::npos) << log;
    }
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(isFreshLog(logFile()));
    for (size_t offset = 0; offset < kRecordSize; offset += 4) {
      if (offset == 1064) continue;  // logCounter: 2, and more when the host starts threads
      int32_t expected = offset >= 208 && offset <= 216 ? 3 : 0;
      ASSERT_EQ(i32(offset), expected) << "offset " << offset;
    }
    ASSERT_GE(i32(1064), 2);
  }
}

TEST_F(AbiTest, ASeedReplaysTheUpdateStepsOfAMatch) {
  using PitchcraftUpdate = int32_t(HOST_CDECL*)();
  using PitchcraftSeedRandom = void(HOST_CDECL*)(int32_t);
  // Each match in a freshly loaded library: the record's step counters outlive a set-up.
  auto play = [&](int32_t seed) {
    library_.unload();
    load();
    auto pitchcraftUpdate = library_.symbol<PitchcraftUpdate>("pitchcraftUpdate");
    auto pitchcraftSeedRandom = library_.symbol<PitchcraftSeedRandom>("pitchcraftSeedRandom");
    std::vector<unsigned char> steps;
    if (!pitchcraftUpdate || !pitchcraftSeedRandom) return steps;
    pitchcraftSeedRandom(seed);
    pitchcraftInit(11, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
    for (int step = 0; step < 30; ++step) {
      setI32(44, 50 * step);  // timer
      EXPECT_EQ(pitchcraftUpdate(), 0);
      setI32(1064, 0);  // logCounter: threads of the host may add entries
      steps.insert(steps.end(), record_, record_ + kRecordSize);
    }
    EXPECT_EQ(i32(28), 1) << "StateInitPositions";
    return steps;
  };
  const std::vector<unsigned char> first = play(4242);
  ASSERT_FALSE(first.empty()) << "pitchcraftUpdate or pitchcraftSeedRandom is not exported";
  EXPECT_TRUE(first == play(4242));
  EXPECT_FALSE(first == play(4243)) << "the restart placement draws from the seeded generator";
}

// A recording that the host does not end is ended by the unload: its file is complete, its last
// block the mark of the end (after how many steps, none in it).
namespace {
using PitchcraftRecordInputs = int32_t(HOST_CDECL*)(const char*);

// The end mark: the head of a block of no steps after `steps` steps, then its checksum.
::testing::AssertionResult endsWithTheEndMark(const std::string& file, uint32_t steps) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 8 + 24) return ::testing::AssertionFailure() << file << " holds " << bytes.size() << " bytes";
  const std::string expected =
      std::string("STEP") + std::string(reinterpret_cast<const char*>(&steps), 4) + std::string(12, '\0');
  if (bytes.rfind("PITCHREC", 0) != 0 || bytes.substr(bytes.size() - 24, 20) != expected) {
    return ::testing::AssertionFailure() << file << " does not end with the end mark after " << steps << " steps";
  }
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST_F(AbiTest, UnloadingEndsARecording) {
  using PitchcraftUpdate = int32_t(HOST_CDECL*)();
  auto pitchcraftRecordInputs = library_.symbol<PitchcraftRecordInputs>("pitchcraftRecordInputs");
  auto pitchcraftUpdate = library_.symbol<PitchcraftUpdate>("pitchcraftUpdate");
  ASSERT_TRUE(pitchcraftRecordInputs && pitchcraftUpdate);
  ASSERT_EQ(pitchcraftRecordInputs("unload.rec"), 0);
  pitchcraftInit(5, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
  for (int step = 0; step < 3; ++step) pitchcraftUpdate();
  library_.unload();
  EXPECT_TRUE(endsWithTheEndMark("unload.rec", 3));
  std::string log = logFile();
  size_t ended = log.find(": pitchcraftRecordInputs: the recording ended after 3 steps\r\n");
  EXPECT_NE(ended, std::string::npos) << log;
  EXPECT_NE(log.find("Pitchcraft.dll DLL_PROCESS_DETACH", ended), std::string::npos) << log;
  ASSERT_NO_FATAL_FAILURE(load());
}

#if defined(_WIN32)
namespace {
DWORD WINAPI idleThread(LPVOID) { return 0; }
}  // namespace

TEST_F(AbiTest, AThreadOfTheHostResetsTheLogSettings) {
  setI32(208, 1);  // infoLevel
  HANDLE thread = CreateThread(nullptr, 0, idleThread, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(i32(208), 3);
  std::string log = logFile();
  EXPECT_TRUE(isFreshLog(log));
  EXPECT_NE(log.find(": Pitchcraft.dll DLL_THREAD_ATTACH\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": Pitchcraft.dll DLL_THREAD_DETACH\r\n"), std::string::npos) << log;
}
#endif

// The worker, driven through the record as a script drives it.
TEST_F(AbiTest, TheWorkerRunsTheStepsHandedOverAndEndsOnMinusOne) {
#if defined(_WIN32)
  // In this program the game's addresses hold no image: under wine a heap has them reserved,
  // or, after the loads of the test before, committed with its own data. The worker's
  // load-menu probe must answer false there, and touch nothing that is not committed.
  MEMORY_BASIC_INFORMATION at;
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(0xB7CB49), &at, sizeof at), sizeof at);
  EXPECT_NE(at.Type, static_cast<DWORD>(MEM_IMAGE)) << "this test means to run where the game is not";
#endif
  pitchcraftInit(11, 0, 99, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
  ASSERT_NO_FATAL_FAILURE(startWorker());
  const int32_t handle = word(kHThread).load();
  for (int32_t step = 1; step <= 20; ++step) {
    ASSERT_TRUE(handshake()) << step;
    ASSERT_EQ(i32(kStepCounter), step);
  }
  word(kMutex).store(-1);
  ASSERT_TRUE(eventually([&] { return logHas("pitchcraftUpdateThread terminate normally. State="); })) << logFile();
  EXPECT_TRUE(logHas(" mutex=-1\r\n")) << logFile();
  EXPECT_EQ(word(kHThread).load(), handle);
  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_EQ(word(kHThread).load(), 0);
  EXPECT_TRUE(logHas(": CloseHandle(hThread) successful.\r\n")) << logFile();
}

#if defined(_WIN32)
TEST_F(AbiTest, StartingTheWorkerGoesThroughTheEntryPoint) {
  setI32(kInfoLevel, 1);
  ASSERT_NO_FATAL_FAILURE(startWorker());
  EXPECT_EQ(i32(kInfoLevel), 3) << "the worker's thread attach reset the log settings";
  std::string log = logFile();
  size_t started = log.find(": pitchcraftStartThread called\r\n");
  size_t attached = log.find(": Pitchcraft.dll DLL_THREAD_ATTACH\r\n", started);
  size_t running = log.find(kWorkerRunning, started);
  EXPECT_LT(started, attached) << log;
  EXPECT_LT(attached, running) << "the entry point runs before the worker's procedure\n" << log;
  EXPECT_EQ(pitchcraftEndThread(), 0);
}

// A script extender unloads the library at the end of a game session. A worker that still
// runs holds a reference to the library, so its code stays mapped: the host's unload does not
// detach it, and a load finds the same library, record and log as before.
TEST_F(AbiTest, UnloadingWhileTheWorkerRunsLeavesTheLibraryInPlace) {
  ASSERT_NO_FATAL_FAILURE(startWorker());
  unsigned char* const record = record_;
  const int32_t handle = word(kHThread).load();
  library_.unload();
  EXPECT_NE(GetModuleHandleA("Pitchcraft.dll"), nullptr);
  EXPECT_FALSE(logHas("DLL_PROCESS_DETACH")) << logFile();
  ASSERT_TRUE(handshake()) << "the worker still answers";
  EXPECT_EQ(i32(kStepCounter), 1);

  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(record_, record);
  EXPECT_EQ(word(kHThread).load(), handle);
  EXPECT_TRUE(logHas(kWorkerRunning)) << "the log was not emptied";
  EXPECT_EQ(pitchcraftEndThread(), 0);

  // With the worker gone, only the host's reference is left: this unload detaches.
  library_.unload();
  EXPECT_TRUE(eventually([] { return GetModuleHandleA("Pitchcraft.dll") == nullptr; }));
  EXPECT_TRUE(logHas(": Pitchcraft.dll DLL_PROCESS_DETACH\r\n")) << logFile();
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_TRUE(isFreshLog(logFile()));
}

TEST_F(AbiTest, AWorkerThatEndsAfterTheHostUnloadedTakesTheLibraryWithIt) {
  ASSERT_NO_FATAL_FAILURE(startWorker());
  const auto thread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(word(kHThread).load()));
  auto mutex = word(kMutex);
  library_.unload();
  mutex.store(-1);  // the record is still mapped: the worker holds the library
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(GetModuleHandleA("Pitchcraft.dll"), nullptr) << "the worker's exit dropped the last reference";
  CloseHandle(thread);  // the record that held it is gone with the library
  std::string log = logFile();
  size_t ended = log.find(": pitchcraftUpdateThread terminate normally. State=0 mutex=-1\r\n");
  EXPECT_NE(ended, std::string::npos) << log;
  EXPECT_NE(log.find(": Pitchcraft.dll DLL_PROCESS_DETACH\r\n", ended), std::string::npos) << log;

  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_TRUE(isFreshLog(logFile()));
  EXPECT_EQ(i32(kHThread), 0);
}
#else
// dlclose and the end of the process stop and join a worker that still runs, before the code
// it runs goes away.
namespace {
size_t threadsOfThisProcess() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The threads once a joined thread has left the process's list, which the kernel does a moment
// after the join returns: waits up to a second for the count to come down to `expected`.
size_t threadsSettledAt(size_t expected) {
  size_t n = threadsOfThisProcess();
  for (int i = 0; i < 100 && n > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = threadsOfThisProcess();
  }
  return n;
}
}  // namespace

TEST_F(AbiTest, UnloadingWhileTheWorkerRunsStopsIt) {
  // A thread started and joined first, so that the helper threads a sanitizer's runtime starts
  // with the process's first thread are already counted.
  std::thread([] {}).join();
  size_t threadsBefore = threadsOfThisProcess();
  for (int i = 0; i < 10; ++i) {  // that thread too may take a moment to leave the list
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threadsBefore = std::min(threadsBefore, threadsOfThisProcess());
  }
  ASSERT_NO_FATAL_FAILURE(startWorker());
  ASSERT_TRUE(handshake());
  library_.unload();
  EXPECT_EQ(threadsSettledAt(threadsBefore), threadsBefore) << "the worker has ended with the library";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time for a worker left behind to fault
  std::string log = logFile();
  EXPECT_EQ(log.substr(log.size() - std::strlen("Pitchcraft.dll DLL_PROCESS_DETACH\r\n\r\n\r\n")),
            "Pitchcraft.dll DLL_PROCESS_DETACH\r\n\r\n\r\n")
      << log;

  // A load finds a fresh library: no worker, no handle, an empty log.
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_TRUE(isFreshLog(logFile()));
  EXPECT_EQ(i32(kHThread), 0);
  EXPECT_EQ(i32(kStepCounter), 0);
  ASSERT_NO_FATAL_FAILURE(startWorker());
  EXPECT_TRUE(handshake());
  EXPECT_EQ(pitchcraftEndThread(), 0);
}

TEST_F(AbiTest, EndingTheProcessEndsARecording) {
  auto pitchcraftRecordInputs = library_.symbol<PitchcraftRecordInputs>("pitchcraftRecordInputs");
  ASSERT_TRUE(pitchcraftRecordInputs);
  EXPECT_EXIT(
      {
        startWorker();
        pitchcraftRecordInputs("exit.rec");
        handshake();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(endsWithTheEndMark("exit.rec", 1));
}

TEST_F(AbiTest, EndingTheProcessWhileTheWorkerRunsIsClean) {
  EXPECT_EXIT(
      {
        startWorker();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::string log = logFile();
  EXPECT_NE(log.find(kWorkerRunning), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - std::strlen("Pitchcraft.dll DLL_PROCESS_DETACH\r\n\r\n\r\n")),
            "Pitchcraft.dll DLL_PROCESS_DETACH\r\n\r\n\r\n")
      << log;
}
#endif
