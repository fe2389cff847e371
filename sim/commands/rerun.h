// `pitchcraft-sim rerun`: every step of a recording fed into a freshly loaded library, in a new
// run folder as `play` writes one (the library's log, report.json, the replay and its viewer),
// with the first step whose outcome departs from the recording named field by field.
#pragma once

#include <ostream>

#include "sim/commands/options.h"

namespace sim {

// Re-runs the recording; prints the outcome on `out` and errors on `err`. Returns 0 when every
// step the file holds matched, 1 when one departed or the run failed.
int runRerun(const RerunOptions& o, std::ostream& out, std::ostream& err);

}  // namespace sim
