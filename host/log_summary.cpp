/*
 * Reads the whole log, picks out the lines that begin an entry and sorts their texts by prefix
 * into warnings and errors. Failed assertions and step codes are counted in addition, as kinds of
 * error.
 */
#include "host/log_summary.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "host/files.h"

namespace pitchhost {

LogSummary summarizeLog(const std::filesystem::path& logFile) {
  LogSummary s;
  const std::optional<std::string> content = readWholeFile(logFile);
  if (!content) return s;
  s.found = true;
  std::istringstream in(*content);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read as bytes and getline drops only the LF, so the CR would end up in the
    // problem texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      continue;  // an empty line after an entry, or a continuation line
    }
    ++s.entries;
    // For "12: ERROR x" the colon is at 2 and the text starts at 4.
    std::string text = line.substr(colon + 2);
    if (text.rfind("WARNING ", 0) == 0) {
      ++s.warnings;
      ++s.problems[text];
    } else if (text.rfind("ERROR ", 0) == 0) {
      ++s.errors;
      if (text.rfind("ERROR Assertion failed:", 0) == 0) ++s.assertions;
      static const std::string kStepError = "ERROR pitchcraftUpdate() err:";
      if (text.rfind(kStepError, 0) == 0) {
        // Step errors are tallied by code and kept out of problems, whereas assertions are in both
        // counts.
        ++s.stepCodes[std::atoi(text.c_str() + kStepError.size())];
      } else {
        ++s.problems[text];
      }
    }
  }
  return s;
}

}  // namespace pitchhost
