// What Linux and WebAssembly share: both have a POSIX-like C library (glibc, wasi-libc) and
// neither has the game. The console goes through C stdio, the beep is only counted, and the
// load menu is what the tests' probe says.
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cwchar>

namespace platform {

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

namespace {
std::atomic<LoadMenuProbe> loadMenuProbe{nullptr};
}

bool isLoadMenuOpen() {
  LoadMenuProbe probe = loadMenuProbe.load(std::memory_order_acquire);
  return probe && probe();
}

void setLoadMenuProbe(LoadMenuProbe probe) { loadMenuProbe.store(probe, std::memory_order_release); }

}  // namespace platform
