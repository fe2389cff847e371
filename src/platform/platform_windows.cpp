#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace platform {

namespace {
// Statically initialised: usable from the loader's first call on, with nothing to tear down.
SRWLOCK logLock = SRWLOCK_INIT;
}

void lockLog() { AcquireSRWLockExclusive(&logLock); }
void unlockLog() { ReleaseSRWLockExclusive(&logLock); }

void yieldProcessor() { Sleep(0); }

void writeConsole(const char* text, size_t length, Orientation preferred) {
  // The Windows C runtime mixes narrow and wide output on one stream freely.
  if (preferred == Orientation::Wide) {
    for (size_t i = 0; i < length; ++i) fputwc(static_cast<unsigned char>(text[i]), stdout);
  } else {
    fwrite(text, 1, length, stdout);
  }
  fflush(stdout);
}

namespace {
volatile LONG beepCount = 0;
volatile LONG beepHertz = 0;
volatile LONG beepMilliseconds = 0;
}  // namespace

void beep(int hertz, int milliseconds) {
  InterlockedExchange(&beepHertz, hertz);
  InterlockedExchange(&beepMilliseconds, milliseconds);
  InterlockedIncrement(&beepCount);
  Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds));
}

BeepLog beepsSoFar() {
  return {static_cast<int>(beepCount), static_cast<int>(beepHertz), static_cast<int>(beepMilliseconds)};
}

}  // namespace platform
