#include "support/record_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "log/log.h"
#include "support/scratch_folder.h"

namespace {
constexpr const char* kFolderVariable = "PITCHCRAFT_TEST_FOLDER";
}

void RecordTest::SetUp() {
  previousDirectory_ = std::filesystem::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A death test's child on Windows is this program run again up to the test's statement: it
  // works in its parent's folder, which the parent names in the environment it inherits.
  if (const char* parent = std::getenv(kFolderVariable)) {
    scratch_ = parent;
  } else {
    scratch_ = testscratch::makeFolder(std::string("test-") + info->test_suite_name() + "-" + info->name());
#if defined(_WIN32)
    _putenv_s(kFolderVariable, scratch_.string().c_str());
#else
    setenv(kFolderVariable, scratch_.c_str(), 1);
#endif
  }
  std::filesystem::current_path(scratch_);

  game = Game{};
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  logOpen(game);
}

void RecordTest::TearDown() {
#if defined(_WIN32)
  _putenv_s(kFolderVariable, "");  // an empty value removes it
#else
  unsetenv(kFolderVariable);
#endif
  std::filesystem::current_path(previousDirectory_);
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::string RecordTest::logFile() const {
  std::ifstream in("Pitchcraft.log", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> RecordTest::logEntries() const {
  // An entry starts with its number and ": "; lines that do not belong to the one before.
  std::vector<std::string> entries;
  const std::string bytes = logFile();
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    size_t digits = line.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && line.compare(digits, 2, ": ") == 0) {
      entries.push_back(line.substr(digits + 2));
    } else if (!entries.empty()) {
      entries.back() += "\n" + line;
    }
  }
  for (std::string& e : entries) {
    if (!e.empty() && e.back() == '\n') e.pop_back();  // the line feed every entry ends with
  }
  return entries;
}

bool RecordTest::logged(const std::string& text) const {
  auto entries = logEntries();
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}
