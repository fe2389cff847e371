// Helpers of the tests of the host's output: files of a test's own, and the replay that a
// replay.html holds (shared with the simulator's tests, which read the pages it writes).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace hosttest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A path of the given name in a new scratch folder of its own.
inline fs::path scratchPath(const std::string& name) { return testscratch::makeFolder("host-" + name) / name; }

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The replay that replay.html embeds (gzip-compressed columns in base64), as JSON; null when
// the page holds none.
Json embeddedReplay(const std::string& page);

}  // namespace hosttest
