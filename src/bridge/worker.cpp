// The worker thread and the handshake over game.mutex.
//
// The worker polls `mutex` every 10 ms. It reads the host's inputs only after it has read 1
// (acquire) and writes 0 only after every write of the step (release); `mutex` and `hThread`
// are only ever accessed as whole 32-bit atomic words.
//
// Ending the worker: never by cutting it off (it might be inside a step or hold the log lock),
// but by a stop request that it notices at its next poll, and then waiting for its end.
#include "bridge/worker.h"

#include <atomic>

#include "bridge/shared.h"
#include "log/log.h"
#include "platform/platform.h"
#include "recording/recorder.h"

namespace {

constexpr int kPollMilliseconds = 10;

std::atomic_ref<int32_t> mutexWord() { return std::atomic_ref<int32_t>(game.mutex); }
std::atomic_ref<uint32_t> hThreadWord() { return std::atomic_ref<uint32_t>(game.hThread); }
int32_t stateNow() { return std::atomic_ref<int32_t>(game.state).load(std::memory_order_relaxed); }

// The worker as the library knows it. The record's hThread is host memory that only shows the
// handle: what is waited for and released is what the library itself created. Written on the
// script's thread only; the worker reads it after its release, and it changes again only
// after the worker has ended.
struct Worker {
  uint32_t handle = 0;  // held until released; its thread may have ended
  uint32_t id = 0;
};
Worker worker;
std::atomic<bool> stopRequested{false};
// Set by pitchcraftEndThread when the worker itself calls it: the worker then unwinds to the
// end of its procedure. Touched only on the worker's thread.
bool endedOnWorker = false;

// Ends the worker if it still runs and releases its handle. Returns whether a handle was held
// and released; `released` names it.
bool retireWorker(uint32_t& released) {
  released = worker.handle;
  if (released == 0) return false;
  stopRequested.store(true, std::memory_order_release);
  platform::waitForThread(released);
  bool closed = platform::closeThread(released);
  worker = {};
  return closed;
}

bool stopNoticed() { return stopRequested.load(std::memory_order_acquire); }

// True when the worker is to end because the game's load menu is open.
bool loadMenuEndsWorker() {
  if (!platform::isLoadMenuOpen()) return false;
  mutexWord().store(0, std::memory_order_release);  // releases a script that waits for the step
  logInfo(game, 3, "Loadmenu is open. Cancel game.");
  pitchcraftEndThread();
  return endedOnWorker;  // still false when the call was refused: the worker goes on
}

}  // namespace

int32_t pitchcraftUpdateThread(void*) noexcept {
  if (hThreadWord().load(std::memory_order_acquire) == 0) {
    logError(game, 1, "pitchcraftUpdateThread called but hThread==0");
    return -1;
  }
  endedOnWorker = false;
  logInfo(game, 1, "pitchcraftUpdateThread called. The thread is now running. State=", stateNow(),
          " mutex=", mutexWord().load(std::memory_order_relaxed));
  for (;;) {
    if (loadMenuEndsWorker()) return 0;
    // No sleep between a step and the look for the next 1; -1 is noticed only after a sleep.
    if (mutexWord().load(std::memory_order_acquire) != 1) {
      int32_t seen;
      do {
        platform::sleepMilliseconds(kPollMilliseconds);
        if (stopNoticed()) return 0;
        if (loadMenuEndsWorker()) return 0;
        seen = mutexWord().load(std::memory_order_acquire);
        if (seen == -1) {
          logInfo(game, 1, "pitchcraftUpdateThread terminate normally. State=", stateNow(), " mutex=", seen);
          return 0;
        }
      } while (seen != 1);  // any value but 1 and -1 means idle
    }
    recording::step(sharedMatch, true);  // the status is only for a host that calls the step itself
    mutexWord().store(0, std::memory_order_release);
    if (stopNoticed()) return 0;
  }
}

extern "C" {

int32_t PITCHCRAFT_CALL pitchcraftStartThread() noexcept {
  logInfo(game, 1, "pitchcraftStartThread called");
  if (mutexWord().load(std::memory_order_acquire) == -1) {
    logError(game, 1, "pitchcraftStartThread called but game.mutex<0");
    return -1;
  }
  if (hThreadWord().load(std::memory_order_relaxed) != 0) {
    logError(game, 1,
             "hThread!=0. Previous thread was not destroyed. To prevent this bug try multiThread=0 in Pitchcraft.ini.");
  }
  // Whatever the record shows: exactly one worker may poll it.
  uint32_t previous;
  retireWorker(previous);

  mutexWord().store(0, std::memory_order_release);
  stopRequested.store(false, std::memory_order_relaxed);
  // Held until the handle is stored: the worker's first look at hThread must find it.
  platform::ThreadStart started =
      platform::createHeldThread(platform::ThreadKind::Worker, pitchcraftUpdateThread, nullptr);
  worker = {started.handle, started.id};
  hThreadWord().store(started.handle, std::memory_order_release);
  logInfo(game, 2, "Created thread with ID: ", started.id);
  if (started.handle == 0) {
    logError(game, 1, "pitchcraftStartThread could not create thread. GetLastError()=", started.error);
    return static_cast<int32_t>(started.error);
  }
  platform::releaseThread(started.handle);
  return 0;
}

int32_t PITCHCRAFT_CALL pitchcraftEndThread() noexcept {
  logInfo(game, 1, "pitchcraftEndThread called");
  if (mutexWord().load(std::memory_order_acquire) == 1) {
    logWarning(game, 2, "pitchcraftEndThread called but game.mutex==1 (cleo script may be waiting forever)");
    return -1;
  }
  const uint32_t shown = hThreadWord().load(std::memory_order_relaxed);
  if (shown == 0) {
    logWarning(game, 1, "pitchcraftEndThread called but hThread==0");
    return -1;
  }
  if (worker.handle != 0 && platform::currentThreadId() == worker.id) {
    // The worker ends itself (load menu): nothing else of this call runs, the handle stays
    // held and hThread keeps it until the script calls here.
    endedOnWorker = true;
    return 0;
  }
  uint32_t released;
  // A value the library never handed out names no handle of its own: it is not closed.
  if (retireWorker(released) && released == shown) {
    logInfo(game, 1, "CloseHandle(hThread) successful.");
  } else {
    logInfo(game, 1, "CloseHandle(hThread) failed.");
  }
  hThreadWord().store(0, std::memory_order_relaxed);
  return 0;
}

}  // extern "C"

namespace bridge {

void endWorkerForUnload() {
  if (worker.handle != 0 && platform::currentThreadId() == worker.id) return;  // it cannot wait for itself
  uint32_t released;
  retireWorker(released);
}

}  // namespace bridge
