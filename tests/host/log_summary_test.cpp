// The log as the report counts it: numbered entries, CR LF line ends, continuation lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/log_summary.h"
#include "host/output_support.h"

using namespace pitchhost;

TEST(LogSummary, ReadsTheLogsNumberedEntries) {
  const std::filesystem::path file = hosttest::scratchPath("log-summary");
  {
    // Binary mode keeps the CR LF pairs as written here; text mode on Windows would add a second
    // CR.
    std::ofstream out(file, std::ios::binary);
    out << "1: Pitchcraft 1.0 banner\r\n\r\n"
           "2: WARNING Pitchcraft::pitchcraftUpdate unknown state:4\r\n\r\n"
           "3: ERROR pitchcraftUpdate() err:12\r\n\r\n"
           "5: ERROR pitchcraftUpdate() err:12\r\n\r\n"
           "6: ERROR Assertion failed:Team::updateTargets invalid game.controlledActor.\r\n\r\n"
           "7: a message\r\nof two lines\r\n\r\n";
  }
  LogSummary s = summarizeLog(file);
  std::filesystem::remove(file);
  EXPECT_TRUE(s.found);
  // Number 4 is missing and entry 7 has two lines, so the count is of entries, neither the highest
  // number nor the lines. The failed assertion counts among the 3 errors as well, and a problem's
  // key is its text without number or line end.
  EXPECT_EQ(s.entries, 6);
  EXPECT_EQ(s.warnings, 1);
  EXPECT_EQ(s.errors, 3);
  EXPECT_EQ(s.assertions, 1);
  EXPECT_EQ(s.stepCodes.at(12), 2);
  EXPECT_EQ(s.problems.at("WARNING Pitchcraft::pitchcraftUpdate unknown state:4"), 1);
  EXPECT_FALSE(summarizeLog("/nonexistent/Pitchcraft.log").found);
}
