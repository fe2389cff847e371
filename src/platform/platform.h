// The platform layer: the only place that talks to the operating system. One implementation
// for Windows (platform_windows.cpp), one for Linux (platform_linux.cpp) and one for a
// single-threaded WebAssembly module (platform_wasm.cpp), the last two sharing
// platform_posix.cpp; the rest of the library includes no OS header.
//
// Sections: the system; the log's lock and the console; the beeper; threads; files; wake-up
// calls; the game's load menu.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The system this library was built for, so that what it writes (a recording's header) can say.
enum class System { Windows, Linux, WebAssembly };
System thisSystem();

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

// ---------------------------------------------------------------------------------------------
// Threads of the library's own. A thread starts held: it runs body(context) only after
// releaseThread, so that its creator can publish the handle (the worker's goes into the record)
// before the thread looks for it. Handles and identifiers are 4 bytes, 0 meaning none: a
// Windows handle and thread id, or on Linux one identifier of the library's own for both. A
// WebAssembly module has one thread: every creation fails there, with ENOTSUP.

enum class ThreadKind {
  // The worker, which the host starts and ends through the exports. While it runs it keeps the
  // library's code in memory: on Windows it holds a reference to the module and drops it as it
  // exits, so a host that unloads the library meanwhile cannot unmap code that the thread still
  // runs. Linux holds four at a time, counting ended ones whose handle is not closed yet.
  Worker,
  // A helper of the library's own (the recorder's coder). It holds no reference to the library,
  // so that a host's unload still unloads it (the library ends the thread first), and on
  // Windows its start and end are not the loader's thread events: no entries in the log, no
  // reset of the log settings that the host wrote. Windows runs one at a time.
  Helper,
};

using ThreadBody = int32_t (*)(void* context);
struct ThreadStart {
  uint32_t handle;  // 0 when the creation failed
  uint32_t id;      // the system's identifier of the new thread
  uint32_t error;   // the system's error code when the creation failed
};
ThreadStart createHeldThread(ThreadKind kind, ThreadBody body, void* context);
void releaseThread(uint32_t handle);
// Returns once the thread's body has returned: at once for one that has, or on the thread itself.
void waitForThread(uint32_t handle);
// The body's result once it has returned; false while it runs or for a handle that names no
// thread of this library.
bool threadExitCode(uint32_t handle, int32_t& code);
// Releases the handle of a released thread; a helper is waited for first, and so is a worker on
// Linux. False when the handle names no thread of this library. `insideLoader`: the call comes
// from the loader's process detach, where on Windows a thread cannot end by itself (its end
// waits for the loader): a helper is then ended from outside once its body has returned.
bool closeThread(uint32_t handle, bool insideLoader = false);
// The identifier of the calling thread, as ThreadStart::id gives it (0 on Linux for a thread
// this library did not start).
uint32_t currentThreadId();
// True on a helper thread, from its first instruction on (the loader asks).
bool onHelperThread();
// Workers whose body has started and not yet returned.
int threadsRunning();
void sleepMilliseconds(int milliseconds);

// True inside the loader's process detach when the whole process ends (Windows: every other
// thread has been ended by the system, wherever it was). Elsewhere false: on Linux the other
// threads still run while the library's destructor runs.
bool processEnding();
void noteProcessEnding();  // the loader's entry point, before it passes the detach on

// ---------------------------------------------------------------------------------------------
// Files of the library's own (the recorder's), open for writing.

struct File;

// Creates `path` (a script's text: on Windows in the system's code page), relative to the
// current directory, or empties it when it exists, and holds it as this recording's own until
// closeFile: a file that another recording holds (another process's, or another match's in this
// one) is never emptied, so that no recorder has its file, or the start it keeps in memory, cut
// from under it. nullptr when it cannot; `inUse` then says whether another recording holds it.
File* createFile(const char* path, bool& inUse);
// Writes all `size` bytes at `offset`; false when they could not all be written.
bool writeFile(File* file, uint64_t offset, const void* data, size_t size);
// Keeps the file's first `size` bytes, which must have been written, in memory, and returns
// that memory. What keepInFile has been called on there stays in the file when the process
// dies, whatever kills it, as long as the system runs on. On Linux and Windows the memory is
// the file's own pages, mapped; WASI has no shared mappings, so there it is a copy of the
// module's own that keepInFile writes through. nullptr when the system cannot give it.
void* keepFileStartInMemory(File* file, size_t size);
// Makes bytes [offset, offset + size) of that memory the file's: nothing to do where they are
// the file's pages (Linux, Windows); written to the file on WebAssembly.
void keepInFile(File* file, size_t offset, size_t size);
// Lets the memory go and closes the file; false when the system reports that it could not keep
// all of it.
bool closeFile(File* file);

// ---------------------------------------------------------------------------------------------
// A wake-up call from one thread to another. A wake with nobody waiting is kept for the next
// wait. On WebAssembly nothing runs beside the caller: a wait returns at once, as woken.

struct Wakeup;

Wakeup* createWakeup();  // nullptr when it cannot be made
void destroyWakeup(Wakeup* wakeup);
void wake(Wakeup* wakeup);
// Returns after a wake (true), or after `milliseconds` (false; negative: no limit).
bool waitForWake(Wakeup* wakeup, int milliseconds);

// ---------------------------------------------------------------------------------------------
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
