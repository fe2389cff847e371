// The library as a host script sees it: loaded by path, its exports resolved by name and
// called through cdecl pointers, the record read and written by byte offset. No header of
// the library is used here, so a change of the binary interface fails these tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#define HOST_CDECL __cdecl
#else
#include <dlfcn.h>
#define HOST_CDECL
#endif

namespace {

constexpr size_t kRecordSize = 1072;

class Library {
public:
  bool load() {
#if defined(_WIN32)
    handle_ = LoadLibraryA(PITCHCRAFT_LIBRARY);
#else
    handle_ = dlopen(PITCHCRAFT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
    return handle_ != nullptr;
  }
  void unload() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
  }
  template <typename F>
  F symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<F>(dlsym(handle_, name));
#endif
  }

private:
  void* handle_ = nullptr;
};

using GetGameAdr = void*(HOST_CDECL*)();
using GetPlayersAdr = void*(HOST_CDECL*)(int32_t);
using GetAdrOf = void*(HOST_CDECL*)(int32_t, int32_t, int32_t);
using Myfunc = void(HOST_CDECL*)();
using PitchcraftInit = void(HOST_CDECL*)(int32_t, int32_t, int32_t, float, float, float, float, float, float);

const char* const kFreshLog =
    "1: Pitchcraft 1.0, the football engine for GTA San Andreas\r\n\r\n"
    "2: Pitchcraft.dll DLL_PROCESS_ATTACH\r\n\r\n\r\n";

class AbiTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() /
               (std::string("pitchcraft-abi-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);  // the library writes its log here
    ASSERT_NO_FATAL_FAILURE(load());
  }
  void TearDown() override {
    library_.unload();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

  void load() {
    ASSERT_TRUE(library_.load()) << "cannot load " << PITCHCRAFT_LIBRARY;
    getGameAdr = library_.symbol<GetGameAdr>("getGameAdr");
    getPlayersAdr = library_.symbol<GetPlayersAdr>("getPlayersAdr");
    getAdrOf = library_.symbol<GetAdrOf>("getAdrOf");
    myfunc = library_.symbol<Myfunc>("myfunc");
    pitchcraftInit = library_.symbol<PitchcraftInit>("pitchcraftInit");
    ASSERT_TRUE(getGameAdr && getPlayersAdr && getAdrOf && myfunc && pitchcraftInit);
    record_ = static_cast<unsigned char*>(getGameAdr());
  }

  std::string logFile() const {
    std::ifstream in("Pitchcraft.log", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  int32_t i32(size_t offset) const {
    int32_t v;
    std::memcpy(&v, record_ + offset, 4);
    return v;
  }
  float f32(size_t offset) const {
    float v;
    std::memcpy(&v, record_ + offset, 4);
    return v;
  }
  void setI32(size_t offset, int32_t v) { std::memcpy(record_ + offset, &v, 4); }
  static size_t player(int team, int p) { return 236 + 416 * team + 36 * p; }
  intptr_t offsetOf(const void* p) const { return static_cast<const unsigned char*>(p) - record_; }

  Library library_;
  unsigned char* record_ = nullptr;
  GetGameAdr getGameAdr = nullptr;
  GetPlayersAdr getPlayersAdr = nullptr;
  GetAdrOf getAdrOf = nullptr;
  Myfunc myfunc = nullptr;
  PitchcraftInit pitchcraftInit = nullptr;

private:
  std::filesystem::path previous_;
  std::filesystem::path scratch_;
};

// The log of a fresh load. Wine, like Windows, may start threads of its own in the process at
// any time; their attach and detach entries are the only ones allowed after the two of the load.
::testing::AssertionResult isFreshLog(const std::string& log) {
  if (log.rfind(kFreshLog, 0) != 0) return ::testing::AssertionFailure() << "log:\n" << log;
  std::string rest = log.substr(std::strlen(kFreshLog));
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t colon = rest.find(": ", pos);
    size_t end = rest.find("\r\n\r\n\r\n", pos);
    if (colon == std::string::npos || end == std::string::npos) return ::testing::AssertionFailure() << "log:\n" << log;
    std::string text = rest.substr(colon + 2, end - colon - 2);
    if (text != "Pitchcraft.dll DLL_THREAD_ATTACH" && text != "Pitchcraft.dll DLL_THREAD_DETACH") {
      return ::testing::AssertionFailure() << "unexpected entry '" << text << "' in:\n" << log;
    }
    pos = end + 6;
  }
  return ::testing::AssertionSuccess();
}

std::string captured() {
  std::string out = ::testing::internal::GetCapturedStdout();
  std::erase(out, '\r');
  return out;
}

}  // namespace

TEST_F(AbiTest, LoadEmptiesTheLogAndWritesTwoEntries) {
  EXPECT_TRUE(isFreshLog(logFile()));
  EXPECT_EQ(i32(208), 3) << "infoLevel";
  EXPECT_EQ(i32(212), 3) << "warningLevel";
  EXPECT_EQ(i32(216), 3) << "errorLevel";
  EXPECT_EQ(record_[204], 0) << "logToConsole";
  EXPECT_GE(i32(1064), 2) << "logCounter";
}

TEST_F(AbiTest, AddressesByOffset) {
  struct Case {
    int32_t team, player, offset;
    intptr_t expected;  // -1: not served
  };
  const Case cases[] = {{1, 0, 0, 652}, {0, 10, 28, 624}, {0, 0, 32, -1}, {0, 0, 2, -1}, {0, 0, -4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.team << "," << c.player << "," << c.offset);
    ::testing::internal::CaptureStdout();
    void* p = getAdrOf(c.team, c.player, c.offset);
    EXPECT_EQ(captured(), "Pitchcraft: getAdrOf was called \n");
    if (c.expected < 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      EXPECT_EQ(offsetOf(p), c.expected);
    }
  }
  EXPECT_EQ(offsetOf(getPlayersAdr(0)), 236);
  EXPECT_EQ(offsetOf(getPlayersAdr(1)) - offsetOf(getPlayersAdr(0)), 416);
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
