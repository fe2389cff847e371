// `pitchcraft-sim play`: one match in a new folder of its own.
#pragma once

#include <ostream>
#include <string>

#include "host/report.h"
#include "sim/commands/options.h"

namespace sim {

// The options' deterministic part, as the report and the replay header show them.
pitchhost::Json optionsJson(const PlayOptions& o, const pitchhost::MatchSetup& setup);
pitchhost::MatchSetup matchSetupFor(const PlayOptions& o);

// The library a run loads: the option's path, or the one beside this program, as an absolute
// path. Throws RunError when it is missing or no library for this program.
std::string libraryToLoad(const std::string& option);

// Plays one match; prints the report on `out` (unless quiet) and errors on `err`. Returns the
// exit code: 0 after a match that was played (finished or given up by the host), 1 after an
// error. The library is loaded with the run folder as the current directory, so its log lands
// there; the previous current directory is restored afterwards.
int runPlay(PlayOptions o, std::ostream& out, std::ostream& err);

}  // namespace sim
