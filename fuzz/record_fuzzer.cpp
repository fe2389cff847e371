// libFuzzer's entry points: the record and host actions of fuzz_input.cpp.
#include <cstdio>
#include <filesystem>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The log file lands in the current directory: keep it out of the source tree, and the
  // exports' prints out of the fuzzer's output.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pitchcraft-fuzz";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runFuzzInput(data, size);
  return 0;
}
