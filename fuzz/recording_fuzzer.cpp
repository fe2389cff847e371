// libFuzzer's entry point for the reader of recordings (recording_input.cpp).
#include "fuzz/recording_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readRecordingInput(data, size);
  return 0;
}
