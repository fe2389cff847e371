// Puts a worker of the library and its creator into the order a test needs, through the seam
// of the platform's threads (platform/thread_seam.h), which only the unit tests' build compiles
// in.
//
// While a ThreadOrder lives, the next worker that the library starts runs first: its creator's
// releaseThread returns only once the new thread has ended or has reached its first sleep (the
// worker's first poll). There the thread stays parked until letGo(), until some thread waits
// for its end (so an end request always finds it asleep), or until the ThreadOrder goes.
#pragma once

class ThreadOrder {
public:
  ThreadOrder();
  ~ThreadOrder();
  ThreadOrder(const ThreadOrder&) = delete;
  ThreadOrder& operator=(const ThreadOrder&) = delete;

  // The thread sleeps in its first sleep and will not go on by itself.
  bool parked() const;
  // Its body has returned.
  bool ended() const;
  // Lets a parked thread finish its sleep and go on.
  void letGo();
};

// How many times a thread has begun to wait for the end of a worker, ThreadOrder or not. An
// end request is made before its wait: a test that runs on the thread to be ended
// learns from it that the request has been made.
int endWaitsBegun();
