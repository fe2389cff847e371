// The recording file's layout: the format versions, the header, and the heads of the blocks of
// coded steps (a block of no steps is the end mark). The writer (recorder.cpp) and the reader
// (host/recording.cpp) both take their offsets from here, so the two agree on every byte;
// docs/recording.md describes the same fields. Every number is little-endian (little_endian.h).
// The tail of raw steps after the header has its own header, tail.h.
#pragma once

#include <cstdint>

#include "record_words.h"

namespace recording {

inline constexpr char kMagic[8] = {'P', 'I', 'T', 'C', 'H', 'R', 'E', 'C'};
inline constexpr uint16_t kFormatVersion = 3;    // what the library writes
inline constexpr uint16_t kSumSlotsVersion = 2;  // the last whose tail's slots carry sums
inline constexpr uint16_t kFirstFormatVersion = 1;

// The header: the byte offset of each field. Version 1 ends after the record with its CRC
// (kHeaderCrcV1); version 2 describes the tail there and has its CRC at the end.
enum HeaderField : uint32_t {
  kHeaderMagic = 0,                         // 8 bytes, kMagic
  kHeaderVersion = 8,                       // u16, the format version
  kHeaderSize = 10,                         // u16, kHeaderBytes (version 1: kHeaderBytesV1)
  kHeaderLibraryMajor = 12,                 // u16
  kHeaderLibraryMinor = 14,                 // u16
  kHeaderPlatform = 16,                     // u8, a Platform value
  kHeaderReserved = 17,                     // 3 bytes, 0
  kHeaderRecordSize = 20,                   // u32, kRecordBytes
  kHeaderRandomState = 24,                  // u32, the generator's state when the recording started
  kHeaderMatchSeed = 28,                    // i32, what pitchcraftSeedRandom set (0: set-ups seed from the clock)
  kHeaderRecord = 32,                       // kRecordBytes, the record when the recording started
  kHeaderCrcV1 = 32 + kRecordBytes,         // version 1: u32, CRC-32 of every byte before it
  kHeaderBytesV1 = kHeaderCrcV1 + 4,        //
  kHeaderTailSlots = 32 + kRecordBytes,     // u32, kTailSlots (tail.h)
  kHeaderSlotBytes = kHeaderTailSlots + 4,  // u32, sizeof(TailSlot)
  kHeaderReserved2 = kHeaderSlotBytes + 4,  // u32, 0
  kHeaderCrc = kHeaderReserved2 + 4,        // u32, CRC-32 of every byte before it
  kHeaderBytes = kHeaderCrc + 4,            // the tail follows
};

enum Platform : uint8_t { kPlatformWindows = 1, kPlatformLinux = 2, kPlatformOther = 3 };

// A block of steps: the byte offset of each field of its head, then the payload. Version 1's
// head ends before its CRC (kBlockHeadBytesV1).
inline constexpr char kBlockMagic[4] = {'S', 'T', 'E', 'P'};
enum BlockField : uint32_t {
  kBlockMagicAt = 0,       // 4 bytes, kBlockMagic
  kBlockFirstStep = 4,     // u32, the number of steps recorded before this block
  kBlockSteps = 8,         // u32, steps in the block; 0 marks the end of the recording
  kBlockPayload = 12,      // u32, bytes of the payload
  kBlockCrc = 16,          // u32, CRC-32 of the payload
  kBlockHeadBytesV1 = 20,  //
  kBlockHeadCrc = 20,      // u32, CRC-32 of the head's bytes before it
  kBlockHeadBytes = 24,
};
// The writer ends a block after this many steps (version 1: after 256, or sooner when the next
// step might not fit its buffer).
inline constexpr uint32_t kStepsPerBlock = 16;

}  // namespace recording
