// Reads any bytes as a recording through the tools' reader (host/recording.h); shared by the
// fuzzer and the regression tests. The bytes are read as they are, and once more with every
// checksum and block count made right, so that the steps' decoder and the tail's slots meet any
// payload as well. A reader that crashes, reads outside the bytes, or stops without saying why
// fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

void readRecordingInput(const uint8_t* data, size_t size);

// The header's checksum, each block's first step and checksums, and the tail's slots' checks,
// as a writer would make them.
void makeChecksumsRight(std::vector<uint8_t>& bytes);
