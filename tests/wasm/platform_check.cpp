// The platform layer of a WebAssembly module, which has one thread: the worker's exports answer
// as a failed thread creation does, with their log entries, the log is written into the
// module's file system (the directory node preopens), and a beep is only counted.
// Exits with 1 and names every check that failed.
#include <cerrno>
#include <cstdio>
#include <string>

#include "bridge/matches.h"
#include "bridge/shared.h"
#include "bridge/worker.h"
#include "log/log.h"
#include "platform/platform.h"
#include "record/game.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
}

std::string readLog() {
  std::string text;
  if (std::FILE* f = std::fopen("Pitchcraft.log", "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

int main() {
  // As the loader entry does, which this program does not link.
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  logOpen(game);

  const platform::ThreadStart start = platform::createHeldThread(
      platform::ThreadKind::Worker, [](void*) { return int32_t{0}; }, nullptr);
  check(start.handle == 0 && start.id == 0 && start.error == ENOTSUP, "a thread cannot be created, with ENOTSUP");
  check(platform::threadsRunning() == 0, "no thread runs");

  game.mutex = 0;
  check(pitchcraftStartThread() == ENOTSUP, "pitchcraftStartThread returns the creation's error code");
  check(game.hThread == 0 && game.mutex == 0, "no handle is stored; mutex is 0");
  check(pitchcraftEndThread() == -1, "pitchcraftEndThread is refused without a handle");

  // Every entry is followed by an empty line.
  const std::string expected =
      "1: pitchcraftStartThread called\r\n\r\n"
      "2: Created thread with ID: 0\r\n\r\n"
      "3: ERROR pitchcraftStartThread could not create thread. GetLastError()=" +
      std::to_string(ENOTSUP) +
      "\r\n\r\n"
      "4: pitchcraftEndThread called\r\n\r\n"
      "5: WARNING pitchcraftEndThread called but hThread==0\r\n\r\n";
  const std::string log = readLog();
  check(log == expected, "the log file holds the entries of a failed start:\n" + log);

  platform::beep(1400, 100);
  const platform::BeepLog beeps = platform::beepsSoFar();
  check(beeps.count == 1 && beeps.lastHertz == 1400 && beeps.lastMilliseconds == 100, "the beep is counted");

  // Two matches of the module on one path: the second is refused, and never empties the first's
  // file; once the first has ended, the path is free again.
  Match* first = matchCreate();
  Match* second = matchCreate();
  check(matchRecordInputs(*first, "held.rec") == 0, "a match records into held.rec");
  check(matchRecordInputs(*second, "held.rec") == 1, "another match of the module is refused held.rec");
  check(matchRecordInputs(*first, nullptr) == 0, "the first recording ends whole");
  check(matchRecordInputs(*second, "held.rec") == 0, "held.rec is free once its recording ended");
  check(matchRecordInputs(*second, nullptr) == 0, "the second recording ends whole");
  matchDestroy(first);
  matchDestroy(second);

  if (failures == 0) std::printf("the platform layer of one thread: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
