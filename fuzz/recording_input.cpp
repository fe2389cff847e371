#include "fuzz/recording_input.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/recording.h"

namespace {

using namespace recording;

// The header's checksum, and each block's first step and checksum, as a writer would make them.
void makeChecksumsRight(std::vector<uint8_t>& bytes) {
  if (bytes.size() < kHeaderBytes) return;
  storeU32(&bytes[kHeaderCrc], crc32(bytes.data(), kHeaderCrc));
  uint32_t steps = 0;
  for (size_t at = kHeaderBytes; at + kBlockHeadBytes <= bytes.size();) {
    const size_t left = bytes.size() - at - kBlockHeadBytes;
    const size_t payload = std::min<size_t>(loadU32(&bytes[at + kBlockPayload]), left);
    storeU32(&bytes[at + kBlockFirstStep], steps);
    storeU32(&bytes[at + kBlockCrc], crc32(&bytes[at + kBlockHeadBytes], payload));
    steps += loadU32(&bytes[at + kBlockSteps]);
    at += kBlockHeadBytes + payload;
  }
}

void read(std::vector<uint8_t> bytes) {
  try {
    pitchhost::RecordingReader reader(std::move(bytes));
    Step step;
    uint32_t steps = 0;
    while (reader.next(step)) ++steps;
    if (reader.end() == pitchhost::RecordingReader::End::None || reader.endText().empty() ||
        reader.stepsRead() != steps) {
      std::fprintf(stderr, "the reader stopped after %u steps without saying why\n", steps);
      std::abort();
    }
  } catch (const pitchhost::RecordingError&) {
    // a file that is no recording this program reads: its error names why
  }
}

}  // namespace

void readRecordingInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  read(bytes);
  makeChecksumsRight(bytes);
  read(std::move(bytes));
}
