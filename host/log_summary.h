// The library's log as a report counts it: its entries, warnings, errors, failed assertions,
// the step codes it names, and each problem's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace pitchhost {

struct LogSummary {
  bool found = false;
  int64_t entries = 0;
  int64_t warnings = 0;
  int64_t errors = 0;
  int64_t assertions = 0;
  std::map<int32_t, int64_t> stepCodes;     // from "pitchcraftUpdate() err:N" entries
  std::map<std::string, int64_t> problems;  // warning and error texts, counted
};
// Reads Pitchcraft.log: numbered entries, CR LF line ends; lines without a number continue
// the entry before them.
LogSummary summarizeLog(const std::filesystem::path& logFile);

}  // namespace pitchhost
