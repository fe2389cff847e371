// libFuzzer's entry points: the record and host actions of fuzz_input.cpp.
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterFuzzScratchFolder("pitchcraft-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runFuzzInput(data, size);
  return 0;
}
