// Linux: the log lock and the library's threads (the rest is in platform_posix.cpp).
#include "platform/platform.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/thread_seam.h"

namespace platform {

namespace {
std::mutex logMutex;
}

void lockLog() { logMutex.lock(); }
void unlockLog() { logMutex.unlock(); }

void yieldProcessor() { sched_yield(); }

// Threads. Plain POSIX threads in a fixed table rather than std::thread objects: nothing here
// has a destructor, so neither unloading the library nor ending the process can destroy a
// thread object that is still joinable (which would abort the host).
namespace {

// The library runs one worker at a time; a handle whose thread has ended may wait beside it
// until it is released.
constexpr int kThreadSlots = 4;

struct ThreadSlot {
  pthread_t thread{};
  ThreadBody body = nullptr;
  void* context = nullptr;
  uint32_t id = 0;       // 0 = free
  int32_t exitCode = 0;  // valid once `ended` is set
  std::atomic<uint32_t> released{0};
  bool joined = false;
  std::atomic<bool> ended{false};
};

std::mutex threadsMutex;  // guards the table, except the two atomics
ThreadSlot threadSlots[kThreadSlots];
uint32_t lastThreadId = 0;
std::atomic<int> bodiesRunning{0};
thread_local uint32_t currentId = 0;

ThreadSlot* slotOf(uint32_t handle) {
  if (handle == 0) return nullptr;
  for (ThreadSlot& slot : threadSlots) {
    if (slot.id == handle) return &slot;
  }
  return nullptr;
}

uint32_t unusedId() {
  do ++lastThreadId;
  while (lastThreadId == 0 || slotOf(lastThreadId));
  return lastThreadId;
}

void* runThread(void* argument) {
  ThreadSlot& slot = *static_cast<ThreadSlot*>(argument);
  currentId = slot.id;
  slot.released.wait(0, std::memory_order_acquire);
  seam::reached(seam::Point::BodyStarts);
  bodiesRunning.fetch_add(1);
  int32_t code = slot.body(slot.context);
  bodiesRunning.fetch_sub(1);
  slot.exitCode = code;
  slot.ended.store(true, std::memory_order_release);
  seam::reached(seam::Point::BodyEnded);
  return nullptr;
}

void join(ThreadSlot& slot) {
  if (slot.joined) return;
  pthread_join(slot.thread, nullptr);
  slot.joined = true;
}

}  // namespace

ThreadStart createHeldThread(ThreadBody body, void* context) {
  std::lock_guard<std::mutex> lock(threadsMutex);
  ThreadSlot* slot = nullptr;
  for (ThreadSlot& s : threadSlots) {
    if (s.id == 0) {
      slot = &s;
      break;
    }
  }
  if (!slot) return {0, 0, static_cast<uint32_t>(EAGAIN)};
  slot->id = unusedId();
  slot->joined = false;
  slot->body = body;
  slot->context = context;
  slot->exitCode = 0;
  slot->released.store(0, std::memory_order_relaxed);
  slot->ended.store(false, std::memory_order_relaxed);
  if (int error = pthread_create(&slot->thread, nullptr, runThread, slot)) {
    slot->id = 0;
    return {0, 0, static_cast<uint32_t>(error)};
  }
  return {slot->id, slot->id, 0};
}

void releaseThread(uint32_t handle) {
  {
    std::lock_guard<std::mutex> lock(threadsMutex);
    ThreadSlot* slot = slotOf(handle);
    if (!slot) return;
    slot->released.store(1, std::memory_order_release);
    slot->released.notify_all();
  }
  seam::reached(seam::Point::Released);
}

void waitForThread(uint32_t handle) {
  if (handle == currentId) return;  // a thread cannot wait for its own end
  seam::reached(seam::Point::Waits);
  std::lock_guard<std::mutex> lock(threadsMutex);
  if (ThreadSlot* slot = slotOf(handle)) join(*slot);
}

bool threadExitCode(uint32_t handle, int32_t& code) {
  std::lock_guard<std::mutex> lock(threadsMutex);
  ThreadSlot* slot = slotOf(handle);
  if (!slot || !slot->ended.load(std::memory_order_acquire)) return false;
  code = slot->exitCode;
  return true;
}

bool closeThread(uint32_t handle) {
  if (handle == currentId) return false;  // it would have to wait for itself
  seam::reached(seam::Point::Waits);
  std::lock_guard<std::mutex> lock(threadsMutex);
  ThreadSlot* slot = slotOf(handle);
  if (!slot) return false;
  join(*slot);
  slot->id = 0;
  return true;
}

uint32_t currentThreadId() { return currentId; }

int threadsRunning() { return bodiesRunning.load(); }

void sleepMilliseconds(int milliseconds) {
  seam::reached(seam::Point::Sleeps);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
