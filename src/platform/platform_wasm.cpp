// WebAssembly: one module with one thread, run by a browser page or by node (the rest is in
// platform_posix.cpp). Nothing can run beside the caller, so the log needs no lock, no thread
// can start (the worker's exports answer as a failed thread creation does, and the recorder
// codes on the step's own thread), and a wake-up has nobody to wake. WASI has files but no
// shared mappings: the start of a recording's file that is kept in memory is a copy of the
// module's own, which keepInFile writes through to the file, so that the module's host keeps it
// when the module traps.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

System thisSystem() { return System::WebAssembly; }

void lockLog() {}
void unlockLog() {}

void yieldProcessor() {}  // the only thread: nobody to give the time to

ThreadStart createHeldThread(ThreadKind, ThreadBody, void*) { return {0, 0, static_cast<uint32_t>(ENOTSUP)}; }
void releaseThread(uint32_t) {}
void waitForThread(uint32_t) {}
bool threadExitCode(uint32_t, int32_t&) { return false; }
bool closeThread(uint32_t, bool) { return false; }
uint32_t currentThreadId() { return 0; }
bool onHelperThread() { return false; }
int threadsRunning() { return 0; }
// Only the worker sleeps, and it never runs here.
void sleepMilliseconds(int) {}

// Files.

struct File {
  int descriptor = -1;
  char* start = nullptr;  // the copy of the file's start
  File* nextOpen = nullptr;
  char* path = nullptr;  // as it was given
};

namespace {
// The module's recordings that are open. WASI has no locks, and one module runs one thread: a
// path that one of its matches records into is refused to another (by its text, as the page's
// file system names files), and emptied only when none holds it.
File* openFiles = nullptr;

bool heldByAnother(const char* path) {
  for (File* f = openFiles; f; f = f->nextOpen) {
    if (std::strcmp(f->path, path) == 0) return true;
  }
  return false;
}
}  // namespace

File* createFile(const char* path, bool& inUse) {
  inUse = heldByAnother(path);
  if (inUse) return nullptr;
  auto* file = new (std::nothrow) File;
  if (!file) return nullptr;
  const size_t length = std::strlen(path);
  file->path = new (std::nothrow) char[length + 1];
  if (file->path) std::memcpy(file->path, path, length + 1);
  file->descriptor = file->path ? open(path, O_RDWR | O_CREAT | O_TRUNC, 0666) : -1;
  if (file->descriptor < 0) {
    delete[] file->path;
    delete file;
    return nullptr;
  }
  file->nextOpen = openFiles;
  openFiles = file;
  return file;
}

// By seek and write: the WASI functions that a page's host gives (web/wasi.js) include no
// positioned write, and one thread needs none.
bool writeFile(File* file, uint64_t offset, const void* data, size_t size) {
  if (lseek(file->descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(file->descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Read back into memory of the module's own.
void* keepFileStartInMemory(File* file, size_t size) {
  file->start = static_cast<char*>(std::malloc(size));
  if (!file->start) return nullptr;
  size_t got = 0;
  if (lseek(file->descriptor, 0, SEEK_SET) == 0) {
    for (ssize_t n = 1; got < size && n > 0; got += static_cast<size_t>(n)) {
      n = read(file->descriptor, file->start + got, size - got);
      if (n < 0) break;
    }
  }
  if (got < size) {
    std::free(file->start);
    file->start = nullptr;
  }
  return file->start;
}

void keepInFile(File* file, size_t offset, size_t size) {
  writeFile(file, offset, file->start + offset, size);  // a failure shows in the recorder's next block write
}

bool closeFile(File* file) {
  for (File** at = &openFiles; *at; at = &(*at)->nextOpen) {
    if (*at == file) {
      *at = file->nextOpen;
      break;
    }
  }
  std::free(file->start);
  const bool closed = close(file->descriptor) == 0;
  delete[] file->path;
  delete file;
  return closed;
}

// Wake-up calls: a wait has nobody to wait for.

struct Wakeup {};
Wakeup* createWakeup() { return new (std::nothrow) Wakeup; }
void destroyWakeup(Wakeup* wakeup) { delete wakeup; }
void wake(Wakeup*) {}
bool waitForWake(Wakeup*, int) { return true; }

}  // namespace platform
