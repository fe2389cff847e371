// `pitchcraft-sim play`: one match in a new folder of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "host/report.h"
#include "sim/commands/options.h"
#include "sim/output/run_folder.h"

namespace sim {

// The options' deterministic part, as the report and the replay header show them.
pitchhost::Json optionsJson(const PlayOptions& o, const pitchhost::MatchSetup& setup);
pitchhost::MatchSetup matchSetupFor(const PlayOptions& o);

// The library a run loads: the option's path, or the one beside this program, as an absolute
// path. Throws RunError when it is missing or no library for this program.
std::string libraryToLoad(const std::string& option);

// The folder of a new run (RunFolder), with a note on `err` for each folder beside it that a run
// which did not finish left behind. Throws RunError.
std::unique_ptr<RunFolder> openRunFolder(const std::filesystem::path& target, std::ostream& err);
// Notes on `err` the folders beside `folder` that runs which did not finish left behind.
void noteUnfinishedRunsBeside(const RunFolder& folder, std::ostream& err);

// The end of a run whose library is unloaded: replay.html (when a replay was written),
// report.json, the folder renamed to its final name. Returns the report. Throws RunError.
pitchhost::Json completeRun(RunFolder& folder, const pitchhost::ReportBuilder& report, const pitchhost::Json& options,
                            const std::string& library, bool replay);

// Plays one match; prints the report on `out` (unless quiet) and errors on `err`. Returns the
// exit code: 0 after a match that was played (finished or given up by the host), 1 after an
// error. The library is loaded with the run folder as the current directory, so its log lands
// there; the previous current directory is restored afterwards.
int runPlay(PlayOptions o, std::ostream& out, std::ostream& err);

}  // namespace sim
