#include "platform/thread_order.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_seam.h"

namespace {

using namespace std::chrono_literals;

// Where the thread being ordered is. A wait here never lasts longer than this: a build in
// which the order cannot come about fails its test's expectations instead of hanging.
constexpr auto kPatience = 30s;

enum class Phase {
  Off,       // no ThreadOrder
  Awaited,   // the next thread to start its body is the one ordered
  Starting,  // it runs and has not slept yet
  Parked,    // it sleeps in its first sleep until let go
  Going,     // let go, or past its first sleep
  Ended,     // its body has returned
};

std::mutex orderMutex;
std::condition_variable changed;
Phase phase = Phase::Off;
bool letGoNow = false;
thread_local bool ordered = false;  // this thread is the one being ordered
int endWaits = 0;

void park(std::unique_lock<std::mutex>& lock) {
  phase = Phase::Parked;
  changed.notify_all();
  changed.wait_for(lock, kPatience, [] { return letGoNow; });
  if (phase == Phase::Parked) phase = Phase::Going;
}

}  // namespace

namespace platform::seam {

void reached(Point point) {
  std::unique_lock<std::mutex> lock(orderMutex);
  switch (point) {
    case Point::BodyStarts:
      if (phase != Phase::Awaited) return;
      ordered = true;
      phase = Phase::Starting;
      return;
    case Point::Sleeps:
      if (ordered && phase == Phase::Starting) park(lock);
      return;
    case Point::BodyEnded:
      if (!ordered) return;
      ordered = false;
      if (phase != Phase::Off) phase = Phase::Ended;
      changed.notify_all();
      return;
    case Point::Released:
      // The creator goes on once the new thread has run up to its first sleep or its end.
      changed.wait_for(lock, kPatience, [] { return phase != Phase::Awaited && phase != Phase::Starting; });
      return;
    case Point::Waits:
      // An end request comes before its wait: the thread finds it when it wakes.
      ++endWaits;
      letGoNow = true;
      changed.notify_all();
      return;
  }
}

}  // namespace platform::seam

ThreadOrder::ThreadOrder() {
  std::lock_guard<std::mutex> lock(orderMutex);
  phase = Phase::Awaited;
  letGoNow = false;
}

ThreadOrder::~ThreadOrder() {
  std::lock_guard<std::mutex> lock(orderMutex);
  phase = Phase::Off;
  letGoNow = true;
  changed.notify_all();
}

bool ThreadOrder::parked() const {
  std::lock_guard<std::mutex> lock(orderMutex);
  return phase == Phase::Parked;
}

bool ThreadOrder::ended() const {
  std::lock_guard<std::mutex> lock(orderMutex);
  return phase == Phase::Ended;
}

void ThreadOrder::letGo() {
  std::lock_guard<std::mutex> lock(orderMutex);
  letGoNow = true;
  changed.notify_all();
}

int endWaitsBegun() {
  std::lock_guard<std::mutex> lock(orderMutex);
  return endWaits;
}
