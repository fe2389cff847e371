// Points in the life of the library's workers where the unit tests put a worker and its
// creator into the order a test needs (tests/platform/thread_order.h), instead of hoping that
// the scheduler runs them so. Only the unit tests' copy of the platform layer is compiled with
// PITCHCRAFT_THREAD_SEAM, and the tests define what happens at each point; in the library and
// every other program the calls are empty and compile to nothing.
#pragma once

namespace platform::seam {

enum class Point {
  BodyStarts,  // on a new worker: it has been released and is about to run its body
  BodyEnded,   // on that thread: its body has returned
  Released,    // on the creator: releaseThread has let the thread go
  Sleeps,      // on a thread about to sleep (sleepMilliseconds)
  Waits,       // on a thread about to wait for the end of a worker
};

#if defined(PITCHCRAFT_THREAD_SEAM)
void reached(Point point);
#else
inline void reached(Point) {}
#endif

}  // namespace platform::seam
