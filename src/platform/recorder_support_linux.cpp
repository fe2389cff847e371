// Linux: the recorder's file through its descriptor with a shared mapping of its start, a POSIX
// thread, and a wake-up on a condition variable.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/recorder_support.h"

namespace platform {

// Owned by the caller from createFile until closeFile, which deletes it. `mapped` stays null
// unless mapFileStart succeeds, and munmap needs `mappedSize` again.
struct File {
  int descriptor = -1;
  void* mapped = nullptr;
  size_t mappedSize = 0;
};

// Opened without truncation, and emptied only under an exclusive lock of the open file (flock:
// one per open, so two matches of one process exclude each other as two processes do). The
// lock goes with the descriptor, also when the process dies.
File* createFile(const char* path, bool& inUse) {
  inUse = false;
  auto* file = new (std::nothrow) File;
  if (!file) return nullptr;
  file->descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (file->descriptor < 0) {
    delete file;
    return nullptr;
  }
  int locked;
  while ((locked = flock(file->descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0 || ftruncate(file->descriptor, 0) != 0) {
    inUse = locked != 0 && errno == EWOULDBLOCK;
    close(file->descriptor);
    delete file;
    return nullptr;
  }
  return file;
}

bool writeFile(File* file, uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  // pwrite may take only part: with 10 bytes at offset 100 and 4 written, the next round writes 6
  // at 104. A size of 0 succeeds without a call.
  while (size > 0) {
    const ssize_t written = pwrite(file->descriptor, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure as well, or the loop could repeat without progress.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

void* mapFileStart(File* file, size_t size) {
  // Shared: the pages are the file's in the system's cache, which a dying process leaves there.
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file->descriptor, 0);
  if (at == MAP_FAILED) return nullptr;
  file->mapped = at;
  file->mappedSize = size;
  return at;
}

void keepMapped(File*, size_t, size_t) {}

bool closeFile(File* file) {
  if (file->mapped) munmap(file->mapped, file->mappedSize);
  // The result is kept because `file` is deleted either way; the pointer is invalid even after
  // false.
  const bool closed = close(file->descriptor) == 0;
  delete file;
  return closed;
}

struct HelperThread {
  pthread_t thread{};
  ThreadBody body = nullptr;
  void* context = nullptr;
};

namespace {
// Each thread has its own copy, so onHelperThread needs no lock.
thread_local bool isHelper = false;

void* runHelper(void* argument) {
  auto* helper = static_cast<HelperThread*>(argument);
  isHelper = true;
  helper->body(helper->context);
  return nullptr;
}
}  // namespace

HelperThread* startHelperThread(ThreadBody body, void* context) {
  auto* helper = new (std::nothrow) HelperThread{{}, body, context};
  if (!helper) return nullptr;
  // The new thread may run before `thread` is filled in; runHelper reads only `body` and
  // `context`, which are already set.
  if (pthread_create(&helper->thread, nullptr, runHelper, helper) != 0) {
    delete helper;
    return nullptr;
  }
  return helper;
}

// The library's destructor may wait here: nothing the thread does needs the loader.
void joinHelperThread(HelperThread* thread, bool) {
  // The join comes before the delete because runHelper reads the same object.
  pthread_join(thread->thread, nullptr);
  delete thread;
}

bool onHelperThread() { return isHelper; }

bool processEnding() { return false; }
void noteProcessEnding() {}

struct Wakeup {
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
};

Wakeup* createWakeup() { return new (std::nothrow) Wakeup; }
void destroyWakeup(Wakeup* wakeup) { delete wakeup; }

void wake(Wakeup* wakeup) {
  {
    // Under the mutex, the flag cannot change between a waiter's check and its sleep, so the
    // notification is not lost.
    std::lock_guard<std::mutex> lock(wakeup->mutex);
    wakeup->pending = true;
  }
  wakeup->woken.notify_one();
}

bool waitForWake(Wakeup* wakeup, int milliseconds) {
  std::unique_lock<std::mutex> lock(wakeup->mutex);
  auto woken = [wakeup] { return wakeup->pending; };
  if (milliseconds < 0) {
    wakeup->woken.wait(lock, woken);
  } else if (!wakeup->woken.wait_for(lock, std::chrono::milliseconds(milliseconds), woken)) {
    return false;
  }
  wakeup->pending = false;
  return true;
}

}  // namespace platform
