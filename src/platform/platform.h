// The platform layer: the only place that talks to the operating system. One implementation
// for Windows (platform_windows.cpp), one for Linux (platform_linux.cpp) and one for a
// single-threaded WebAssembly module (platform_wasm.cpp), the last two sharing
// platform_posix.cpp; the rest of the library includes no OS header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The one lock of the log: it serialises whole log calls of all threads.
void lockLog();
void unlockLog();

// Give up the rest of the time slice (Sleep(0) on Windows).
void yieldProcessor();

// Write text to the process's standard output and flush it. The text is ASCII. The log's echo
// (Wide) never changes the orientation of the host's stream: on Linux and WebAssembly it goes
// past stdio to the descriptor, after what the stream holds; the Windows C runtime has no
// orientations. The exports' prints (Narrow) go through the stream, in the orientation it
// already has, and make a fresh one narrow, as the C library's formatted print does.
enum class Orientation { Narrow, Wide };
void writeConsole(const char* text, size_t length, Orientation preferred);

// Sound the beeper at `hertz` for `milliseconds`; returns when the tone has ended. On Linux
// and WebAssembly nothing sounds: the request is only counted, so tests can observe it.
void beep(int hertz, int milliseconds);
struct BeepLog {
  int count;  // beeps requested since load
  int lastHertz;
  int lastMilliseconds;
};
BeepLog beepsSoFar();

// Threads of the library's own (the worker). A thread starts held: it runs body(context) only
// after releaseThread, so that its creator can publish the handle before the thread looks
// for it. While it runs it keeps the library's code in memory: on Windows it holds a
// reference to the module and drops it as it exits, so a host that unloads the library
// meanwhile cannot unmap code that the thread still runs.
// Handles and identifiers are 4 bytes, 0 meaning none: a Windows handle and thread id, or on
// Linux one identifier of the library's own for both. A WebAssembly module has one thread:
// every creation fails there, with ENOTSUP.
using ThreadBody = int32_t (*)(void* context);
struct ThreadStart {
  uint32_t handle;  // 0 when the creation failed
  uint32_t id;      // the system's identifier of the new thread
  uint32_t error;   // the system's error code when the creation failed
};
ThreadStart createHeldThread(ThreadBody body, void* context);
void releaseThread(uint32_t handle);
// Returns once the thread has ended: at once for one that has.
void waitForThread(uint32_t handle);
// The body's result once the thread has ended; false while it runs or for a handle that names
// no thread of this library.
bool threadExitCode(uint32_t handle, int32_t& code);
// Releases the handle of a released thread (on Linux it is waited for first if it still runs).
// False when the handle names no thread of this library.
bool closeThread(uint32_t handle);
// The identifier of the calling thread, as ThreadStart::id gives it (0 on Linux for a thread
// this library did not start).
uint32_t currentThreadId();
// Library threads whose body has started and not yet returned.
int threadsRunning();
void sleepMilliseconds(int milliseconds);

// True while the host game's load menu is open: the byte at 0xB7CB49 of the game's executable
// image is non-zero and the byte at 0xBA68A5 is 9. On Windows both bytes are read only when
// their pages are committed, readable and part of the process's executable image, so in any
// other program it answers false. Elsewhere the game cannot be present and it answers what the
// probe set below says.
bool isLoadMenuOpen();
#if !defined(_WIN32)
// Tests stand in for the game's memory with a probe of their own; nullptr answers false.
using LoadMenuProbe = bool (*)();
void setLoadMenuProbe(LoadMenuProbe probe);
#endif

}  // namespace platform
