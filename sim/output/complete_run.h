// The end of a run whose library is unloaded: its viewer page, its report, its folder under its
// final name.
#pragma once

#include <string>

#include "host/report.h"
#include "sim/output/run_folder.h"

namespace sim {

// Writes replay.html (when a replay was written) and report.json into the folder and renames it
// to its final name. Returns the report. Throws RunError.
pitchhost::Json completeRun(RunFolder& folder, const pitchhost::ReportBuilder& report, const pitchhost::Json& options,
                            const std::string& library, bool replay);

}  // namespace sim
