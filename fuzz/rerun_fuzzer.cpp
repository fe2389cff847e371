// libFuzzer's entry points: any bytes re-run as a recording with the library (rerun_input.cpp).
#include "fuzz/rerun_input.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterFuzzScratchFolder("pitchcraft-fuzz-rerun");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rerunRecordingInput(data, size);
  return 0;
}
