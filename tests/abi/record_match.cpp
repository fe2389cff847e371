// Plays a seeded match with the library loaded by path, driven through the worker's handshake
// with the scripted person in team 0, and records it into the file named by the argument, as a
// game script records: one call before the match, one after it. Built for Windows, it lets the
// shipped DLL under wine make a recording that the native library re-runs
// (rerun_windows_recording.sh). Run it in an empty directory: the library writes its log there.
// Usage: record_match LIBRARY RECORDING
#include <cstdio>
#include <exception>

#include "host/driver.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

void* load(const char* path) {
#if defined(_WIN32)
  return LoadLibraryA(path);
#else
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

template <typename F>
void resolve(void* library, const char* name, F& into) {
#if defined(_WIN32)
  into = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
#else
  into = reinterpret_cast<F>(dlsym(library, name));
#endif
  if (!into) throw pitchhost::HostError(std::string("the library does not export ") + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBRARY RECORDING\n", argv[0]);
    return 2;
  }
  try {
    void* library = load(argv[1]);
    if (!library) throw pitchhost::HostError(std::string("cannot load ") + argv[1]);
    pitchhost::LibraryExports exports;
    resolve(library, "getGameAdr", exports.getGameAdr);
    resolve(library, "getPlayersAdr", exports.getPlayersAdr);
    resolve(library, "pitchcraftInit", exports.pitchcraftInit);
    resolve(library, "pitchcraftStartThread", exports.pitchcraftStartThread);
    resolve(library, "pitchcraftEndThread", exports.pitchcraftEndThread);
    resolve(library, "pitchcraftSeedRandom", exports.pitchcraftSeedRandom);
    resolve(library, "pitchcraftRecordInputs", exports.pitchcraftRecordInputs);
    const pitchhost::EngineApi api = pitchhost::engineOver(exports);

    // 100 seconds of 11 a side at 15 frames a second: kick-off, passes, the person's keys,
    // restarts. Every step waits for the worker's poll, so longer would only be slower.
    pitchhost::MatchSetup setup;
    setup.seed = 25;
    setup.controlMode = 3;
    setup.gameEndMode = 2;
    setup.fps = 15;
    setup.mode = pitchhost::DriveMode::Worker;
    pitchhost::MatchDriver driver(api, setup);
    if (api.pitchcraftRecordInputs(api.context, argv[2]) != 0)
      throw pitchhost::HostError("the recording could not start");
    driver.start();
    while (!driver.finished() && driver.framesPlayed() < 1500) driver.playFrame();
    if (driver.stop() != 0) throw pitchhost::HostError("pitchcraftEndThread failed");
    if (api.pitchcraftRecordInputs(api.context, nullptr) != 0)
      throw pitchhost::HostError("the recording could not end");
    std::printf("recorded %lld steps into %s\n", static_cast<long long>(driver.framesPlayed()), argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record_match: %s\n", e.what());
    return 1;
  }
}
