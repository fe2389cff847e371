// What Linux and WebAssembly share: both have a POSIX-like C library (glibc, wasi-libc) and
// neither has the game. The console is the standard output's descriptor and C stdio, the beep
// is only counted, the load menu is what the tests' probe says, and the loader never ends the
// process under the library's feet.
#include "platform/platform.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cwchar>

namespace platform {

void writeConsole(const char* text, size_t length, Orientation preferred) {
  if (preferred == Orientation::Wide) {
    // The log's echo: past the stream, so that it never orients the host's stdout (a stream
    // once wide drops the host's narrow prints, and one once narrow its wide ones). What the
    // host has buffered goes first.
    fflush(stdout);
    while (length > 0) {
      const ssize_t written = write(STDOUT_FILENO, text, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // no standard output: the echo shows nothing
      text += written;
      length -= static_cast<size_t>(written);
    }
    return;
  }
  // An export's print, as the C library's formatted print makes it: in the orientation the
  // stream already has, and narrow on a fresh one.
  if (fwide(stdout, 0) > 0) {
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

bool processEnding() { return false; }
void noteProcessEnding() {}

namespace {
std::atomic<LoadMenuProbe> loadMenuProbe{nullptr};
}

bool isLoadMenuOpen() {
  LoadMenuProbe probe = loadMenuProbe.load(std::memory_order_acquire);
  return probe && probe();
}

void setLoadMenuProbe(LoadMenuProbe probe) { loadMenuProbe.store(probe, std::memory_order_release); }

}  // namespace platform
