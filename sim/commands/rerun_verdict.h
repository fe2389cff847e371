// What rerun says of a recording once its steps ran, or once the library crashed in one of
// them: on its standard output, and errors on its standard error. Each returns the status
// (RerunStatus).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/recording.h"
#include "sim/commands/step_progress.h"

namespace sim {

// What re-running the steps did.
struct RerunOutcome {
  uint32_t departures = 0;
  uint32_t firstDeparture = 0;
  std::vector<std::string> differences;
  int32_t departureTimer = 0, departureState = 0;
  int32_t lastTimer = 0, lastState = 0;  // as the last step began
  bool begunStepRan = false;             // the step the recording's process died in ran to its end here
};

// "Recording: NAME, made by Pitchcraft ..."
std::string recordingLine(const std::string& name, const pitchhost::RecordingHeader& h);

// A recording that holds no step: a recording ended before the first step, or a file that
// stops before it (a disk full as the recording began). Nothing matched, so nothing is said to.
int reportNoStep(const std::string& name, const pitchhost::RecordingReader& reader, std::ostream& err);

// What the steps did and how the file ends.
int summarize(const std::string& name, const pitchhost::RecordingReader& reader, const RerunOutcome& o,
              std::ostream& out, std::ostream& err);

// The child that ran the steps of `recording` died (`how`): in which step, from its word, and
// what the recording says of that step.
int reportCrash(const std::string& recording, const StepProgress& word, const std::string& how, std::ostream& out,
                std::ostream& err);

}  // namespace sim
