/*
 * Runs the input through RecordingReader twice, first as it came and then after makeChecksumsRight
 * has patched it in place. read takes its bytes by value, so the first pass cannot alter what the
 * second one patches. A RecordingError is an accepted outcome; an end without a reason, or a step
 * count that differs from the steps handed out, aborts the process.
 */
#include "fuzz/recording_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/recording.h"
#include "src/recording/checksum.h"
#include "src/recording/file_layout.h"
#include "src/recording/little_endian.h"
#include "src/recording/step.h"
#include "src/recording/tail.h"

using namespace recording;

void makeChecksumsRight(std::vector<uint8_t>& bytes) {
  if (bytes.size() < kHeaderBytesV1) return;
  const bool first = loadU16(&bytes[kHeaderVersion]) <= kFirstFormatVersion;
  const uint32_t crcAt = first ? kHeaderCrcV1 : kHeaderCrc;
  const size_t headBytes = first ? kBlockHeadBytesV1 : kBlockHeadBytes;
  // The size check above covers only the first version's header, so a later-version input can
  // still end before its checksum field.
  if (bytes.size() < crcAt + 4) return;
  storeU32(&bytes[crcAt], crc32(bytes.data(), crcAt));
  size_t at = first ? kHeaderBytesV1 : kHeaderBytes;
  if (!first) {
    for (uint32_t i = 0; i < kTailSlots && at + sizeof(TailSlot) <= bytes.size(); ++i, at += sizeof(TailSlot)) {
      TailSlot slot;
      std::memcpy(&slot, &bytes[at], sizeof slot);
      const bool sums = loadU16(&bytes[kHeaderVersion]) == kSumSlotsVersion;
      slot.beginCheck = sums ? beginSumOf(slot) : beginCheckOf(slot);
      slot.endCheck = sums ? endSumOf(slot) : endCheckOf(slot);
      std::memcpy(&bytes[at], &slot, sizeof slot);
    }
    at = kHeaderBytes + kTailBytes;
  }
  uint32_t steps = 0;
  while (at + headBytes <= bytes.size()) {
    const size_t left = bytes.size() - at - headBytes;
    // The length field itself stays as it is. A block that claims 500 bytes with 80 left gets the
    // checksum of those 80, and the walk ends there.
    const size_t payload = std::min<size_t>(loadU32(&bytes[at + kBlockPayload]), left);
    storeU32(&bytes[at + kBlockFirstStep], steps);
    storeU32(&bytes[at + kBlockCrc], crc32(&bytes[at + headBytes], payload));
    // Comes after the two stores above, so that it sums their new values.
    if (!first) storeU32(&bytes[at + kBlockHeadCrc], crc32(&bytes[at], kBlockHeadCrc));
    steps += loadU32(&bytes[at + kBlockSteps]);
    at += headBytes + payload;
  }
}

namespace {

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
