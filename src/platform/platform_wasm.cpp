// WebAssembly: one module with one thread, run by a browser page or by node (the rest is in
// platform_posix.cpp). Nothing can run beside the caller, so the log needs no lock and the
// worker thread can never start: its exports answer as a failed thread creation does.
#include "platform/platform.h"

#include <cerrno>

namespace platform {

void lockLog() {}
void unlockLog() {}

void yieldProcessor() {}  // the only thread: nobody to give the time to

ThreadStart createHeldThread(ThreadBody, void*) { return {0, 0, static_cast<uint32_t>(ENOTSUP)}; }
void releaseThread(uint32_t) {}
void waitForThread(uint32_t) {}
bool threadExitCode(uint32_t, int32_t&) { return false; }
bool closeThread(uint32_t) { return false; }
uint32_t currentThreadId() { return 0; }
int threadsRunning() { return 0; }
// Only the worker sleeps, and it never runs here.
void sleepMilliseconds(int) {}

}  // namespace platform
