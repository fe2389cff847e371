// Linux: the log lock, the library's threads, the recorder's files (through the descriptor,
// with a shared mapping of the start) and wake-ups on a condition variable. The rest is in
// platform_posix.cpp.
#include "platform/platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "platform/thread_seam.h"

namespace platform {

System thisSystem() { return System::Linux; }

namespace {
std::mutex logMutex;
}

void lockLog() { logMutex.lock(); }
void unlockLog() { logMutex.unlock(); }

void yieldProcessor() { sched_yield(); }

// Threads. Plain POSIX threads in slots rather than std::thread objects: nothing here has a
// destructor, so neither unloading the library nor ending the process can destroy a thread
// object that is still joinable (which would abort the host).
//
// The workers' slots are a fixed table, and a worker is waited for under the table's lock, so
// that two callers never join one thread. Helpers are allocated, as many as are asked for, and
// listed under a lock of their own that no wait holds: a helper is started while the recorder
// holds a match's lock, which a worker in its step may be waiting for while another thread
// waits for that worker's end. Only a helper's creator waits for it.
namespace {

// The library runs one worker at a time; a handle whose thread has ended may wait beside it
// until it is released.
constexpr int kThreadSlots = 4;
// Helpers' identifiers have the top bit set and workers' never: numbered apart, helpers leave
// the workers' numbers, which the log shows, as they were.
constexpr uint32_t kHelperBit = 0x80000000u;

struct ThreadSlot {
  pthread_t thread{};
  ThreadKind kind = ThreadKind::Worker;
  ThreadBody body = nullptr;
  void* context = nullptr;
  uint32_t id = 0;       // 0 = free
  int32_t exitCode = 0;  // valid once `ended` is set
  std::atomic<uint32_t> released{0};
  bool joined = false;
  std::atomic<bool> ended{false};
  ThreadSlot* nextHelper = nullptr;
};

std::mutex threadsMutex;  // guards the workers' table, except the two atomics
ThreadSlot threadSlots[kThreadSlots];
uint32_t lastThreadId = 0;
std::mutex helpersMutex;  // guards the list of helpers and their identifiers
ThreadSlot* helpers = nullptr;
uint32_t lastHelperId = 0;
std::atomic<int> bodiesRunning{0};
thread_local uint32_t currentId = 0;

bool isHelperHandle(uint32_t handle) { return (handle & kHelperBit) != 0; }

ThreadSlot* workerSlotOf(uint32_t handle) {
  if (handle == 0) return nullptr;
  for (ThreadSlot& slot : threadSlots) {
    if (slot.id == handle) return &slot;
  }
  return nullptr;
}

ThreadSlot* helperOf(uint32_t handle) {
  for (ThreadSlot* helper = helpers; helper; helper = helper->nextHelper) {
    if (helper->id == handle) return helper;
  }
  return nullptr;
}

// A helper's slot stays where it is until its creator closes it: it may be used unlocked.
ThreadSlot* findHelper(uint32_t handle) {
  std::lock_guard<std::mutex> lock(helpersMutex);
  return helperOf(handle);
}

uint32_t unusedWorkerId() {
  do lastThreadId = (lastThreadId + 1) & ~kHelperBit;
  while (lastThreadId == 0 || workerSlotOf(lastThreadId));
  return lastThreadId;
}

uint32_t unusedHelperId() {
  do lastHelperId = (lastHelperId + 1) & ~kHelperBit;
  while (lastHelperId == 0 || helperOf(lastHelperId | kHelperBit));
  return lastHelperId | kHelperBit;
}

void* runThread(void* argument) {
  ThreadSlot& slot = *static_cast<ThreadSlot*>(argument);
  currentId = slot.id;
  slot.released.wait(0, std::memory_order_acquire);
  // The tests order only workers; helpers pass no seam.
  const bool worker = slot.kind == ThreadKind::Worker;
  if (worker) {
    seam::reached(seam::Point::BodyStarts);
    bodiesRunning.fetch_add(1);
  }
  int32_t code = slot.body(slot.context);
  if (worker) bodiesRunning.fetch_sub(1);
  slot.exitCode = code;
  slot.ended.store(true, std::memory_order_release);
  if (worker) seam::reached(seam::Point::BodyEnded);
  return nullptr;
}

void join(ThreadSlot& slot) {
  if (slot.joined) return;
  pthread_join(slot.thread, nullptr);
  slot.joined = true;
}

// Sets up `slot` for a new thread and starts it, held; the slot is the caller's until then.
uint32_t launch(ThreadSlot& slot, ThreadKind kind, ThreadBody body, void* context) {
  slot.kind = kind;
  slot.joined = false;
  slot.body = body;
  slot.context = context;
  slot.exitCode = 0;
  slot.released.store(0, std::memory_order_relaxed);
  slot.ended.store(false, std::memory_order_relaxed);
  return static_cast<uint32_t>(pthread_create(&slot.thread, nullptr, runThread, &slot));
}

ThreadStart createWorker(ThreadBody body, void* context) {
  std::lock_guard<std::mutex> lock(threadsMutex);
  ThreadSlot* slot = nullptr;
  for (ThreadSlot& s : threadSlots) {
    if (s.id == 0) {
      slot = &s;
      break;
    }
  }
  if (!slot) return {0, 0, static_cast<uint32_t>(EAGAIN)};
  slot->id = unusedWorkerId();
  if (uint32_t error = launch(*slot, ThreadKind::Worker, body, context)) {
    slot->id = 0;
    return {0, 0, error};
  }
  return {slot->id, slot->id, 0};
}

ThreadStart createHelper(ThreadBody body, void* context) {
  auto* helper = new (std::nothrow) ThreadSlot;
  if (!helper) return {0, 0, static_cast<uint32_t>(ENOMEM)};
  std::lock_guard<std::mutex> lock(helpersMutex);
  helper->id = unusedHelperId();
  if (uint32_t error = launch(*helper, ThreadKind::Helper, body, context)) {
    delete helper;
    return {0, 0, error};
  }
  helper->nextHelper = helpers;
  helpers = helper;
  return {helper->id, helper->id, 0};
}

bool closeHelper(uint32_t handle) {
  ThreadSlot* helper = findHelper(handle);
  if (!helper) return false;
  join(*helper);  // outside the list's lock: see above
  {
    std::lock_guard<std::mutex> lock(helpersMutex);
    for (ThreadSlot** at = &helpers; *at; at = &(*at)->nextHelper) {
      if (*at == helper) {
        *at = helper->nextHelper;
        break;
      }
    }
  }
  delete helper;
  return true;
}

}  // namespace

ThreadStart createHeldThread(ThreadKind kind, ThreadBody body, void* context) {
  return kind == ThreadKind::Helper ? createHelper(body, context) : createWorker(body, context);
}

void releaseThread(uint32_t handle) {
  if (isHelperHandle(handle)) {
    if (ThreadSlot* helper = findHelper(handle)) {
      helper->released.store(1, std::memory_order_release);
      helper->released.notify_all();
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(threadsMutex);
    ThreadSlot* slot = workerSlotOf(handle);
    if (!slot) return;
    slot->released.store(1, std::memory_order_release);
    slot->released.notify_all();
  }
  seam::reached(seam::Point::Released);
}

void waitForThread(uint32_t handle) {
  if (handle == currentId) return;  // a thread cannot wait for its own end
  if (isHelperHandle(handle)) {
    if (ThreadSlot* helper = findHelper(handle)) join(*helper);
    return;
  }
  seam::reached(seam::Point::Waits);
  std::lock_guard<std::mutex> lock(threadsMutex);
  if (ThreadSlot* slot = workerSlotOf(handle)) join(*slot);
}

bool threadExitCode(uint32_t handle, int32_t& code) {
  const bool helper = isHelperHandle(handle);
  std::lock_guard<std::mutex> lock(helper ? helpersMutex : threadsMutex);
  ThreadSlot* slot = helper ? helperOf(handle) : workerSlotOf(handle);
  if (!slot || !slot->ended.load(std::memory_order_acquire)) return false;
  code = slot->exitCode;
  return true;
}

// The library's destructor may wait here: nothing its threads do needs the loader.
bool closeThread(uint32_t handle, bool) {
  if (handle == currentId) return false;  // it would have to wait for itself
  if (isHelperHandle(handle)) return closeHelper(handle);
  seam::reached(seam::Point::Waits);
  std::lock_guard<std::mutex> lock(threadsMutex);
  ThreadSlot* slot = workerSlotOf(handle);
  if (!slot) return false;
  join(*slot);
  slot->id = 0;
  return true;
}

uint32_t currentThreadId() { return currentId; }

bool onHelperThread() { return isHelperHandle(currentId); }

int threadsRunning() { return bodiesRunning.load(); }

void sleepMilliseconds(int milliseconds) {
  seam::reached(seam::Point::Sleeps);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Files.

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
  while (size > 0) {
    const ssize_t written = pwrite(file->descriptor, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

void* keepFileStartInMemory(File* file, size_t size) {
  // Shared: the pages are the file's in the system's cache, which a dying process leaves there.
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file->descriptor, 0);
  if (at == MAP_FAILED) return nullptr;
  file->mapped = at;
  file->mappedSize = size;
  return at;
}

void keepInFile(File*, size_t, size_t) {}

bool closeFile(File* file) {
  if (file->mapped) munmap(file->mapped, file->mappedSize);
  const bool closed = close(file->descriptor) == 0;
  delete file;
  return closed;
}

// Wake-up calls.

struct Wakeup {
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
};

Wakeup* createWakeup() { return new (std::nothrow) Wakeup; }
void destroyWakeup(Wakeup* wakeup) { delete wakeup; }

void wake(Wakeup* wakeup) {
  {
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
