// The one place where a test makes a folder for its files in the system's temporary folder.
// Two copies of the suite may run at once on one machine (CI beside a developer, two build
// trees), and so may the same test in both: every folder is new, made here with a name that
// no other process is given, and never one found there. tests/check_scratch.sh refuses a test
// that reaches the temporary folder any other way. Standard C++ only: the programs that load
// the library by path use no other header of the project.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace testscratch {

// A new, empty folder "pitchcraft-<what>-<random>" in the temporary folder. Its creation is
// the test of its being new: a name that exists already (whoever made it) is passed over.
inline std::filesystem::path makeFolder(std::string what) {
  for (char& c : what) {
    if (c == '/' || c == '\\' || c == ':' || c == ' ') c = '_';  // parameterised tests carry slashes
  }
  static std::atomic<uint64_t> made{0};
  // random_device alone was once the same sequence in every run of a mingw program: the clock and
  // a count go in too.
  std::random_device device;
  std::mt19937_64 random((uint64_t{device()} << 32) ^ device() ^
                         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (made.fetch_add(1) << 48));
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const std::filesystem::path folder = temp / ("pitchcraft-" + what + "-" + suffix);
    std::error_code ec;
    if (std::filesystem::create_directory(folder, ec) && !ec) return folder;
  }
  throw std::runtime_error("cannot make a new folder in " + temp.string());
}

}  // namespace testscratch
