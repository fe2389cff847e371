// The fixture of the library's unit tests: a fresh record, default log settings, an empty
// log file in a scratch directory of the test's own, and readers for what the log holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/shared.h"
#include "record/game.h"

class RecordTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The bytes of Pitchcraft.log.
  std::string logFile() const;
  // The texts of the entries written so far, without their numbers and without the line
  // break that ends every entry ("ERROR x" for the entry "7: ERROR x\r\n\r\n").
  std::vector<std::string> logEntries() const;
  // True when some entry's text is exactly `text`.
  bool logged(const std::string& text) const;

private:
  std::filesystem::path previousDirectory_;
  std::filesystem::path scratch_;
};
