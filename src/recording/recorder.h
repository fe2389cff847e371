// Recording what a host writes: every update step, whether pitchcraftUpdate or the worker runs
// it, goes through step() below, which records it while a recording runs (file_layout.h and
// the headers beside it hold the file's format). Without a recording a step costs one
// predictable branch more.
#pragma once

#include <atomic>
#include <cstdint>

#include "record/match.h"

namespace recording {

// A match's recording (record/match.h) is started, written and ended under a lock of its own;
// its `active` flag, set while it runs, is read without the lock by every step.
int32_t recordedStep(Match& match, bool onWorker) noexcept;

// One update step of `match`. The record after it is the record as the step leaves it: the
// worker's write of mutex = 0 that follows is not part of it.
inline int32_t step(Match& match, bool onWorker) noexcept {
  if (match.recording.active.load(std::memory_order_relaxed)) [[unlikely]]
    return recordedStep(match, onWorker);
  return match.game.gameUpdate();
}

// The results of record().
enum RecordResult : int32_t {
  kRecordDone = 0,
  kRecordCannotOpen = 1,   // the file cannot be created or emptied
  kRecordCannotWrite = 2,  // its header cannot be written
  kRecordOutOfMemory = 3,  // no memory for the recording's buffers
};

// Ends the match's recording that runs, if any; then, for a non-empty path, starts one into that
// file (relative to the current directory). Failures are logged in the match's log.
int32_t record(Match& match, const char* path) noexcept;

// Tests only: the points between the writes that end a recording, and before each store of a
// slot's phase, where a test's hook may end the process, to show that the file reads whole
// whenever the process dies.
enum EndPoint : int32_t {
  kEndBlocksWritten = 0,    // the last block written, the tail not yet emptied
  kEndTailHalfCleared = 1,  // half the tail's slots emptied
  kEndTailCleared = 2,      // the tail empty, the end mark not yet written
  kEndMarked = 3,           // the end mark written, the file not yet closed
  kSlotPhaseStoring = 4,    // a tail slot's phase about to be stored (a step's, or the tail emptied)
  kRoomFlagStoring = 5,     // a step that waits for room about to say so to the coder
  kRoomSleeping = 6,        // that step about to sleep until the coder wakes it
  kRoomTimedOut = 7,        // its sleep ended by the time-out, not by the coder's wake-up
  kBlockWritten = 8,        // the coder has written a block and woken a step that waits
  kWriteFailed = 9,         // a write has failed (on the coder's thread where there is one)
  kCoderSleeping = 10,      // the coder about to wait for steps to code
};
using EndPointHook = void (*)(int32_t point);
void setEndPointHookForTests(EndPointHook hook) noexcept;

// Ends a recording at unload. Inside the Windows loader's process detach a thread that the
// system has ended may hold the recording's lock: then the recording is left as it is (a file
// that ends with its last whole block).
void endForUnload(Match& match) noexcept;

}  // namespace recording
