#include "platform/platform.h"

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <mutex>

namespace platform {

namespace {
std::mutex logMutex;
}

void lockLog() { logMutex.lock(); }
void unlockLog() { logMutex.unlock(); }

void yieldProcessor() { sched_yield(); }

void writeConsole(const char* text, size_t length, Orientation preferred) {
  int orientation = fwide(stdout, 0);
  if (orientation == 0) orientation = fwide(stdout, preferred == Orientation::Wide ? 1 : -1);
  if (orientation > 0) {
    for (size_t i = 0; i < length; ++i) fputwc(static_cast<unsigned char>(text[i]), stdout);
  } else {
    fwrite(text, 1, length, stdout);
  }
  fflush(stdout);
}

namespace {
std::atomic<int> beepCount{0};
std::atomic<int> beepHertz{0};
std::atomic<int> beepMilliseconds{0};
}  // namespace

void beep(int hertz, int milliseconds) {
  beepHertz = hertz;
  beepMilliseconds = milliseconds;
  ++beepCount;
}

BeepLog beepsSoFar() { return {beepCount, beepHertz, beepMilliseconds}; }

}  // namespace platform
