// Helpers of the tests of the host's output: files of a test's own, and the replay that a
// replay.html holds (shared with the simulator's tests, which read the pages it writes).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace hosttest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A path in the temporary folder that no other test process running at the same time picks.
inline fs::path scratchPath(const std::string& name) {
  static const std::string suffix = std::to_string(std::random_device()());
  return fs::temp_directory_path() / ("pitchcraft-host-" + name + "-" + suffix);
}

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
