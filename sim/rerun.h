// `pitchcraft-sim rerun`: every step of a recording fed into a freshly loaded library, in a new
// run folder as `play` writes one (the library's log, report.json, the replay and its viewer),
// with the first step whose outcome departs from the recording named field by field.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/recording.h"
#include "options.h"

namespace sim {

// What a step of the re-run did differently from the recording, one line per difference
// ("kickX: recorded 12.5, re-run 12.25"); empty when it matched. `rerun` is the record after
// the re-run's step, `code` its step code.
std::vector<std::string> stepDifferences(const recording::Step& recorded, const recording::Words& rerun, int32_t code);

// Re-runs the recording; prints the outcome on `out` and errors on `err`. Returns 0 when every
// step the file holds matched, 1 when one departed or the run failed.
int runRerun(const RerunOptions& o, std::ostream& out, std::ostream& err);

}  // namespace sim
