// Where a fuzzer's library writes its log: a folder of the system's temporary one, not the
// source tree; and the exports' prints and the log's echo kept out of the fuzzer's output.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

inline void enterFuzzScratchFolder(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  if (!std::freopen("/dev/null", "w", stdout)) return;
}
