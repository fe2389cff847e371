// `pitchcraft-sim batch`: many seeded matches, each in a process and a folder of its own (the
// library holds one global match), and a summary over them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/report.h"
#include "sim/commands/options.h"

namespace sim {

struct MatchOutcome {
  int index = 0;
  int32_t seed = 0;
  bool ran = false;        // the process ended normally and wrote its report
  std::string failure;     // why not: its exit code or signal, the first line of its errors
  pitchhost::Json report;  // when it ran
};

// Open play longer than this, or any other state (but the end) longer than the second value,
// is reported as unusually long.
inline constexpr int64_t kLongOpenPlayMs = 180000;
inline constexpr int64_t kLongRestartMs = 20000;

// The summary over the outcomes, in the order of their index.
pitchhost::Json batchSummary(const BatchOptions& b, const std::vector<MatchOutcome>& outcomes);
std::string summaryText(const pitchhost::Json& summary);

// The arguments of one match's `play` process.
std::vector<std::string> matchArguments(const BatchOptions& b, int32_t seed, const std::string& folder);

// Runs the batch: the summary on `out`, the progress bar and errors on `err`. Returns 0 when
// every match process ran, 1 otherwise (the summary is written all the same).
int runBatch(const BatchOptions& b, std::ostream& out, std::ostream& err);

}  // namespace sim
