// `pitchcraft-sim rerun`: every step of a recording fed into a freshly loaded library, in a new
// run folder as `play` writes one (the library's log, report.json, the replay and its viewer),
// with the first step whose outcome departs from the recording named field by field.
//
// The library runs in a child process, this same program with the hidden option --progress,
// which says in a file which step it runs: a library that crashes in a step ends that process
// only, and this one names the step.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "host/engine_api.h"
#include "sim/commands/options.h"

namespace sim {

// The exit statuses of rerun, the most telling first when more than one applies.
enum RerunStatus : int {
  kRerunMatched = 0,     // the recording is complete and every step matched
  kRerunDeparted = 1,    // a step departs, or the library crashed in a step that the recording holds whole
  kRerunDamaged = 2,     // the file is damaged, unreadable or no recording (or the command line is wrong)
  kRerunIncomplete = 3,  // every step it holds matched, but the file ends early: cut, or its process died
  kRerunFailed = 4,      // the re-run could not be made: the library, the run's folder
  kRerunNoStep = 5,      // a recording that holds no step: nothing to re-run
};

// Re-runs the recording; prints the outcome on `out` and errors on `err`. Returns a RerunStatus.
int runRerun(const RerunOptions& o, std::ostream& out, std::ostream& err);

// The re-run of a recording held in memory with the library of `api` in this process, its
// replay and report made in the current folder (the fuzzer's path through the re-run); prints
// what rerun prints of the steps on `out`. Returns a RerunStatus.
int rerunInProcess(std::vector<uint8_t> recording, const pitchhost::EngineApi& api, std::ostream& out);

}  // namespace sim
