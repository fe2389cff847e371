// The worker thread: it runs update steps that the host hands over through the handshake word
// `mutex` of the match record (1 = a step is due, 0 = the host owns the record, -1 = end).
#pragma once

#include <cstdint>

#include "bridge/exports.h"

extern "C" {

// Starts the worker: 0 when it runs, -1 when refused (mutex is -1), otherwise the system's
// error code of the failed thread creation. A worker that still runs is ended first, so that
// exactly one polls the record.
PITCHCRAFT_API int32_t PITCHCRAFT_CALL pitchcraftStartThread() noexcept;
// Ends the worker and releases its handle: 0 when done, -1 when refused (a step is due, or
// there is no handle).
PITCHCRAFT_API int32_t PITCHCRAFT_CALL pitchcraftEndThread() noexcept;

}  // extern "C"

// The worker's procedure. Its argument is unused; it returns 0, or -1 when it finds no handle
// in the record at its start.
int32_t pitchcraftUpdateThread(void* unused) noexcept;

namespace bridge {

// Ends the worker, if one runs, and releases its handle, without any log entry: for the
// unloading of the library where that is allowed to wait (not inside DllMain).
void endWorkerForUnload();

}  // namespace bridge
