// One recorded step: what a recording holds of it, as the model codes it, the tail yields it
// and the reader hands it to a re-run, with the digests that stand for its record after.
#pragma once

#include <cstdint>

#include "checksum.h"
#include "record_words.h"

namespace recording {

struct Step {
  Words before = {};      // the record before the step: what the host handed over
  Words after = {};       // the record after the step (the decoder leaves the targets as before)
  bool onWorker = false;  // run by the worker thread, not by pitchcraftUpdate
  bool stateSet = false;  // the generator's state was changed between steps, to randomState
  uint32_t randomState = 0;
  bool seeded = false;  // a match set-up in this step seeded the generator with seed
  uint32_t seed = 0;
  int32_t code = 0;  // the step code
  uint32_t digest = 0;
  uint16_t targetDigest[2] = {0, 0};
};

// The digest of a record: CRC-32 of its 1072 bytes.
inline uint32_t recordDigest(const Words& words) { return crc32(words, kRecordBytes); }

// The digest of one team's targets: the low 16 bits of CRC-32 of targetX and targetY of its
// eleven players in order.
inline uint16_t targetDigest(const Words& words, int team) {
  uint32_t crc = 0;
  for (int p = 0; p < 11; ++p) {
    crc = crc32(&words[kGameWords + team * kTeamWords + 3 + p * kPlayerWords + kPlayerTargetX], 8, crc);
  }
  return static_cast<uint16_t>(crc);
}

}  // namespace recording
