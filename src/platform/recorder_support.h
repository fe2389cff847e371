// What the recorder needs from the operating system beside platform.h: a file written at given
// offsets whose first bytes are mapped into memory and outlive the process, a thread of its
// own, and a wake-up call between two threads. One implementation per platform:
// recorder_support_linux.cpp, recorder_support_windows.cpp, recorder_support_wasm.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Files of the library's own, open for writing.

struct File;

// Creates `path` (a script's text: on Windows in the system's code page), relative to the
// current directory, or empties it when it exists, and holds it as this recording's own until
// closeFile: a file that another recording holds (another process's, or another match's in this
// one) is never emptied, so that no recorder has its file, or its mapped tail, cut from under
// it. nullptr when it cannot; `inUse` then says whether another recording holds it.
File* createFile(const char* path, bool& inUse);
// Writes all `size` bytes at `offset`; false when they could not all be written.
bool writeFile(File* file, uint64_t offset, const void* data, size_t size);
// Maps the file's first `size` bytes, which must have been written, into memory. What is
// stored there is the file's without another call, and stays in it when the process dies,
// whatever kills it, as long as the system runs on: on Linux and Windows the memory is the
// file's own pages. nullptr when the system cannot map it.
void* mapFileStart(File* file, size_t size);
// Makes bytes [offset, offset + size) of the mapped memory the file's. Nothing to do on Linux
// and Windows; WASI has no shared mappings, so there they are written.
void keepMapped(File* file, size_t offset, size_t size);
// Unmaps the memory and closes the file; false when the system reports that it could not
// keep all of it.
bool closeFile(File* file);

// ---------------------------------------------------------------------------------------------
// A helper thread of the library's own, apart from the worker: it holds no reference to the
// library, so that a host's unload still unloads it (and ends the thread first), and on
// Windows its start and end are not the loader's thread events: no entries in the log, no
// reset of the log settings that the host wrote. One at a time; none on WebAssembly.

struct HelperThread;

// Runs body(context) on a new thread; nullptr when it cannot start.
HelperThread* startHelperThread(ThreadBody body, void* context);
// Waits until the body has returned, ends the thread and releases it. `insideLoader`: the call
// comes from the loader's process detach, where on Windows a thread cannot end by itself
// (its end waits for the loader): it is ended from outside once its body has returned.
void joinHelperThread(HelperThread* thread, bool insideLoader);
// True on the helper thread, from its first instruction on (the loader asks).
bool onHelperThread();

// True inside the loader's process detach when the whole process ends (Windows: every other
// thread has been ended by the system, wherever it was). Elsewhere false: on Linux the other
// threads still run while the library's destructor runs.
bool processEnding();
void noteProcessEnding();  // the loader's entry point, before it passes the detach on

// ---------------------------------------------------------------------------------------------
// A wake-up call from one thread to another. A wake with nobody waiting is kept for the next
// wait.

struct Wakeup;

Wakeup* createWakeup();  // nullptr when it cannot be made
void destroyWakeup(Wakeup* wakeup);
void wake(Wakeup* wakeup);
// Returns after a wake (true), or after `milliseconds` (false; negative: no limit).
bool waitForWake(Wakeup* wakeup, int milliseconds);

}  // namespace platform
