// The log entries that the steps of a recording wrote. The loader, the threads, the worker
// and the exports write entries of their own, which differ between the driving modes and the
// platforms; the steps' entries do not. A step's entries are the ones numbered above the
// record's logCounter before the step and up to its logCounter after it: the recording holds
// both, and a re-run continues the numbering from the recording's counter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/recording.h"

namespace simtest {

// Every numbered entry of a log file with its bytes (lines without a number continue it).
inline std::map<int64_t, std::string> logEntriesByNumber(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string bytes = all.str();
  std::map<int64_t, std::string> entries;
  int64_t current = -1;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string line = bytes.substr(pos, end - pos);
    const size_t digits = line.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && line.compare(digits, 2, ": ") == 0) {
      current = std::stoll(line.substr(0, digits));
    }
    if (current >= 0) entries[current] += line;
    pos = end;
  }
  return entries;
}

// The entries of `log` written by the steps of `recording`, in order, with their numbers.
inline std::vector<std::pair<int64_t, std::string>> stepLogEntries(const std::filesystem::path& recording,
                                                                   const std::filesystem::path& log) {
  constexpr int kLogCounter = 1064 / 4;
  const std::map<int64_t, std::string> entries = logEntriesByNumber(log);
  std::vector<std::pair<int64_t, std::string>> steps;
  pitchhost::RecordingReader reader(recording);
  recording::Step s;
  while (reader.next(s)) {
    const int32_t from = static_cast<int32_t>(s.before[kLogCounter]), to = static_cast<int32_t>(s.after[kLogCounter]);
    for (auto it = entries.upper_bound(from); it != entries.end() && it->first <= to; ++it) steps.push_back(*it);
  }
  return steps;
}

}  // namespace simtest
