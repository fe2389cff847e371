// The library as a host script sees it: loaded by path, its exports resolved by name and
// called through cdecl pointers, the record read and written by byte offset. No header of
// the library is used here, so a change of the binary interface fails these tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_folder.h"

#if defined(_WIN32)
#include <windows.h>
#define HOST_CDECL __cdecl
#else
#include <dlfcn.h>
#define HOST_CDECL
#endif

namespace host {

inline constexpr size_t kRecordSize = 1072;
// Where the players' records lie: team 0's first player, then 36 bytes a player, 416 a team.
inline constexpr size_t kFirstPlayer = 236;
inline constexpr size_t kTeamStride = 416;
inline constexpr size_t kPlayerStride = 36;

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
using PitchcraftThreadCall = int32_t(HOST_CDECL*)();

// Offsets of the record that the worker tests use.
inline constexpr size_t kMutex = 80;
inline constexpr size_t kInfoLevel = 208;
inline constexpr size_t kStepCounter = 1056;
inline constexpr size_t kHThread = 1068;

inline const char* const kWorkerRunning = "pitchcraftUpdateThread called. The thread is now running. State=";

// Polls until `condition` holds; generous, for sanitizers and wine on a busy machine.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline const char* const kFreshLog =
    "1: Pitchcraft 1.0, the football engine for GTA San Andreas\r\n\r\n"
    "2: Pitchcraft.dll DLL_PROCESS_ATTACH\r\n\r\n\r\n";

class AbiTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    scratch_ =
        testscratch::makeFolder(std::string("abi-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    pitchcraftStartThread = library_.symbol<PitchcraftThreadCall>("pitchcraftStartThread");
    pitchcraftEndThread = library_.symbol<PitchcraftThreadCall>("pitchcraftEndThread");
    ASSERT_TRUE(getGameAdr && getPlayersAdr && getAdrOf && myfunc && pitchcraftInit && pitchcraftStartThread &&
                pitchcraftEndThread);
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
  // A handshake word, accessed as the library accesses it: whole and atomic.
  std::atomic_ref<int32_t> word(size_t offset) const {
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(record_ + offset));
  }
  bool logHas(const std::string& text) const { return logFile().find(text) != std::string::npos; }

  // Starts the worker and waits for its first entry.
  void startWorker() {
    ASSERT_EQ(pitchcraftStartThread(), 0);
    ASSERT_NE(word(kHThread).load(), 0);
    ASSERT_TRUE(eventually([&] { return logHas(kWorkerRunning); })) << logFile();
  }
  // One step handed to the worker; true when it came back.
  bool handshake() {
    word(kMutex).store(1, std::memory_order_release);
    return eventually([&] { return word(kMutex).load(std::memory_order_acquire) != 1; });
  }
  static size_t player(int team, int p) {
    return kFirstPlayer + kTeamStride * static_cast<size_t>(team) + kPlayerStride * static_cast<size_t>(p);
  }
  intptr_t offsetOf(const void* p) const { return static_cast<const unsigned char*>(p) - record_; }

  Library library_;
  unsigned char* record_ = nullptr;
  GetGameAdr getGameAdr = nullptr;
  GetPlayersAdr getPlayersAdr = nullptr;
  GetAdrOf getAdrOf = nullptr;
  Myfunc myfunc = nullptr;
  PitchcraftInit pitchcraftInit = nullptr;
  PitchcraftThreadCall pitchcraftStartThread = nullptr;
  PitchcraftThreadCall pitchcraftEndThread = nullptr;

private:
  std::filesystem::path previous_;
  std::filesystem::path scratch_;
};

// The log of a fresh load. Wine, like Windows, may start threads of its own in the process at
// any time; their attach and detach entries are the only ones allowed after the two of the load.
inline ::testing::AssertionResult isFreshLog(const std::string& log) {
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

inline std::string captured() {
  std::string out = ::testing::internal::GetCapturedStdout();
  std::erase(out, '\r');
  return out;
}

}  // namespace host
