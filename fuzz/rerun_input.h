// Re-runs any bytes as a recording through pitchcraft-sim's re-run (sim/commands/rerun.h) with
// the library linked in: the reader, the steps written onto the record and compared, the
// library's steps, the report and the replay. Shared by the fuzzer and the regression tests.
// The bytes are re-run as they are, and once more with their checksums made right, so that
// any step a recording can hold reaches the library and the re-run's accounting. Run it in a
// folder of its own: the library's log and the replay land there.
#pragma once

#include <cstddef>
#include <cstdint>

void rerunRecordingInput(const uint8_t* data, size_t size);
