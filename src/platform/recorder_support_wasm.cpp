// WebAssembly: WASI has files but neither shared mappings nor threads. The "mapped" start of a
// file is memory of the module's own that keepMapped writes through to the file, so that the
// module's host keeps it when the module traps; no helper thread can start, so the recorder
// codes on the step's own thread.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/recorder_support.h"

namespace platform {

struct File {
  int descriptor = -1;
  char* mapped = nullptr;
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

void* mapFileStart(File* file, size_t size) {
  file->mapped = static_cast<char*>(std::malloc(size));
  if (!file->mapped) return nullptr;
  size_t got = 0;
  if (lseek(file->descriptor, 0, SEEK_SET) == 0) {
    for (ssize_t n = 1; got < size && n > 0; got += static_cast<size_t>(n)) {
      n = read(file->descriptor, file->mapped + got, size - got);
      if (n < 0) break;
    }
  }
  if (got < size) {
    std::free(file->mapped);
    file->mapped = nullptr;
  }
  return file->mapped;
}

void keepMapped(File* file, size_t offset, size_t size) {
  writeFile(file, offset, file->mapped + offset, size);  // a failure shows in the recorder's next block write
}

bool closeFile(File* file) {
  for (File** at = &openFiles; *at; at = &(*at)->nextOpen) {
    if (*at == file) {
      *at = file->nextOpen;
      break;
    }
  }
  std::free(file->mapped);
  const bool closed = close(file->descriptor) == 0;
  delete[] file->path;
  delete file;
  return closed;
}

HelperThread* startHelperThread(ThreadBody, void*) { return nullptr; }
void joinHelperThread(HelperThread*, bool) {}
bool onHelperThread() { return false; }

bool processEnding() { return false; }
void noteProcessEnding() {}

// Nothing runs beside the caller: a wait has nobody to wait for.
struct Wakeup {};
Wakeup* createWakeup() { return new (std::nothrow) Wakeup; }
void destroyWakeup(Wakeup* wakeup) { delete wakeup; }
void wake(Wakeup*) {}
bool waitForWake(Wakeup*, int) { return true; }

}  // namespace platform
