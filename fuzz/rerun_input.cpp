/*
 * Re-runs a copy of the input, then patches the checksums in that same copy and re-runs it,
 * dropping both reports.
 */
#include "fuzz/rerun_input.h"

#include <sstream>
#include <vector>

#include "fuzz/recording_input.h"
#include "host/in_process_engine.h"
#include "sim/commands/rerun.h"

void rerunRecordingInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::ostringstream ignored;
  sim::rerunInProcess(bytes, inProcessEngine(), ignored);
  makeChecksumsRight(bytes);
  sim::rerunInProcess(std::move(bytes), inProcessEngine(), ignored);
}
