// The tail of raw steps (versions 2 and 3): kTailSlots slots right after the header, mapped into
// the recording process's memory. The step's thread copies each step's records into the slot of
// its number modulo kTailSlots, and the recorder codes them into blocks from there, so the
// slots hold every step that is not yet in a written block, the one that is running included:
// what a process that dies leaves in the file. A slot is reused only once its step is in a
// written block. A recording that was ended has its tail zeroed. Here: a slot's layout, its
// phases and checks, and the step that a slot holds.
#pragma once

#include <cstdint>
#include <cstring>

#include "checksum.h"
#include "file_layout.h"
#include "record_words.h"
#include "step.h"

namespace recording {

inline constexpr uint32_t kTailSlots = 2 * kStepsPerBlock;

// A slot's phase, and its flags. Version 3: the phase is the slot's last store, and its values
// lie 16 bits and more apart, so that no flipped bit turns one into another: kSlotWritten (0)
// while the slot is being written (or empty), then kSlotBegun, then kSlotEnded. Version 2: 1 and 2.
inline constexpr uint32_t kSlotWritten = 0, kSlotBegun = 0x5A5A5A5Au, kSlotEnded = 0xA5A5A5A5u;
inline constexpr uint32_t kSlotBegunV2 = 1, kSlotEndedV2 = 2;
inline constexpr uint32_t kSlotOnWorker = 1, kSlotStateSet = 2;

struct TailSlot {
  uint32_t step;         // the step's number + 1 (the first step is 1)
  uint32_t phase;        // kSlotWritten, kSlotBegun (before, flags, randomState), kSlotEnded (the rest too)
  uint32_t flags;        // kSlotOnWorker, kSlotStateSet
  uint32_t randomState;  // the generator's state as the step began
  uint32_t beginCheck;   // beginCheckOf: step, flags, randomState, reserved and before
  uint32_t seeded;       // 1: a match set-up in the step seeded the generator with seed
  uint32_t seed;
  uint32_t code;         // the step code
  uint32_t endCheck;     // endCheckOf: step, seeded, seed, code and after
  uint32_t reserved[3];  // 0
  Words before;          // the record as the step began
  Words after;           // the record as the step left it
};
static_assert(sizeof(TailSlot) == 48 + 2 * kRecordBytes && alignof(TailSlot) == 4, "the slot is its bytes");
inline constexpr uint32_t kTailBytes = kTailSlots * sizeof(TailSlot);

// Version 3's checks: CRC-32 of the fields that say what the slot holds, as the block heads
// have, so that a flipped bit anywhere in them and words in the wrong order are seen.
inline uint32_t beginCheckOf(const TailSlot& s) {
  uint32_t crc = crc32(&s.step, 4);
  crc = crc32(&s.flags, 8, crc);
  crc = crc32(s.reserved, sizeof s.reserved, crc);
  return crc32(s.before, kRecordBytes, crc);
}
inline uint32_t endCheckOf(const TailSlot& s) {
  uint32_t crc = crc32(&s.step, 4);
  crc = crc32(&s.seeded, 12, crc);
  return crc32(s.after, kRecordBytes, crc);
}

// Version 2's checks: 32-bit sums of the fields and the records' words.
inline uint32_t wordSum(const Words& words) {
  uint32_t sum = 0;
  for (uint32_t w : words) sum += w;
  return sum;
}
inline uint32_t beginSumOf(const TailSlot& s) { return s.step + s.flags + s.randomState + wordSum(s.before); }
inline uint32_t endSumOf(const TailSlot& s) { return s.step + s.seeded + s.seed + s.code + wordSum(s.after); }

// The step that a slot holds, digests and all. A step that began but did not end has no
// outcome: its record after is the one before, its code 0.
inline void stepOfSlot(const TailSlot& slot, Step& s) {
  const bool ended = slot.phase == kSlotEnded || slot.phase == kSlotEndedV2;
  s = Step{};
  std::memcpy(s.before, slot.before, kRecordBytes);
  std::memcpy(s.after, ended ? slot.after : slot.before, kRecordBytes);
  s.onWorker = (slot.flags & kSlotOnWorker) != 0;
  s.stateSet = (slot.flags & kSlotStateSet) != 0;
  s.randomState = slot.randomState;
  if (!ended) return;
  s.seeded = slot.seeded != 0;
  s.seed = slot.seed;
  s.code = static_cast<int32_t>(slot.code);
  s.digest = recordDigest(s.after);
  s.targetDigest[0] = targetDigest(s.after, 0);
  s.targetDigest[1] = targetDigest(s.after, 1);
}

}  // namespace recording
