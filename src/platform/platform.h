// The platform layer: the only place that talks to the operating system. One implementation
// for Windows (platform_windows.cpp) and one for Linux (platform_linux.cpp); the rest of the
// library includes no OS header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The one lock of the log: it serialises whole log calls of all threads.
void lockLog();
void unlockLog();

// Give up the rest of the time slice (Sleep(0) on Windows).
void yieldProcessor();

// Write text to the process's standard output and flush it. The text is ASCII. A C stream
// takes one orientation for its life, so the text goes out in the orientation the stream
// already has and only an unoriented stream takes the preferred one: the log's wide echo and
// the narrow prints of the exports then both appear, in any order.
enum class Orientation { Narrow, Wide };
void writeConsole(const char* text, size_t length, Orientation preferred);

// Sound the beeper at `hertz` for `milliseconds`; returns when the tone has ended. On Linux
// nothing sounds: the request is only counted, so tests can observe it.
void beep(int hertz, int milliseconds);
struct BeepLog {
  int count;        // beeps requested since load
  int lastHertz;
  int lastMilliseconds;
};
BeepLog beepsSoFar();

}  // namespace platform
