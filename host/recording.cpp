/*
 * Reads a recorded match step by step and keeps the reason why it ended. The constructor checks
 * the header and loads the tail; next() then decodes a step from the current block, calls
 * readBlock when that block is used up, and turns to the tail slots when the file stops before its
 * end mark. steps_ and previous_ link these sources: a step must follow the count so far, and the
 * record after it is the base for the next. A bad header throws, while later damage goes into end_
 * and endText_.
 */
#include "recording.h"

#include <algorithm>
#include <cstring>

#include "src/recording/checksum.h"
#include "src/recording/file_layout.h"
#include "src/recording/little_endian.h"

namespace pitchhost {

namespace {

using namespace recording;

// No block of a writer comes near this; a larger size says the head is damaged.
constexpr uint32_t kLargestPayload = 16u << 20;

std::string number(uint64_t n) { return std::to_string(n); }

}  // namespace

const char* platformName(uint8_t platform) {
  switch (platform) {
    case kPlatformWindows: return "Windows";
    case kPlatformLinux: return "Linux";
    default: return "another platform";
  }
}

// Takes over the bytes and reads the header at once; readHeader throws RecordingError on a bad
// one, so a reader that exists has a header that passed its checks.
RecordingReader::RecordingReader(std::vector<uint8_t> bytes)
    : memory_(std::move(bytes)), fromMemory_(true), name_("the recording") {
  readHeader();
}

RecordingReader::~RecordingReader() = default;

// Callers compare the returned count with what they asked for and take a shorter one as the end of
// the file. offset_ advances for both sources, so messages can name byte positions.
size_t RecordingReader::read(uint8_t* into, size_t count) {
  size_t n;
  if (fromMemory_) {
    n = std::min(count, memory_.size() - memoryAt_);
    if (n > 0) std::memcpy(into, memory_.data() + memoryAt_, n);
    memoryAt_ += n;
  } else {
    n = readFile_(into, count);
  }
  offset_ += n;
  return n;
}

void RecordingReader::readHeader() {
  uint8_t h[kHeaderBytes];
  size_t got = read(h, kHeaderBytesV1);
  if (got < sizeof kMagic || std::memcmp(h, kMagic, sizeof kMagic) != 0) {
    throw RecordingError(name_ + " is not a Pitchcraft recording (it does not begin with PITCHREC)");
  }
  if (got < kHeaderVersion + 2) throw RecordingError(name_ + " ends inside its header");
  header_.formatVersion = loadU16(h + kHeaderVersion);
  if (header_.formatVersion > kFormatVersion) {
    throw RecordingError(name_ + " is a recording of format version " + std::to_string(header_.formatVersion) +
                         ", newer than this program reads (version " + std::to_string(kFormatVersion) +
                         "): a newer pitchcraft-sim reads it");
  }
  // Version 0 takes the first layout too, so its checksum is tested before the version is refused
  // below.
  const bool first = header_.formatVersion <= kFirstFormatVersion;
  const uint32_t size = first ? kHeaderBytesV1 : kHeaderBytes, crcAt = first ? kHeaderCrcV1 : kHeaderCrc;
  if (!first) got += read(h + got, size - got);
  if (got < size) {
    throw RecordingError(name_ + " ends inside its header, at byte " + number(got) + " of " + number(size));
  }
  const std::string damaged = "the header of " + name_ + " is damaged: ";
  if (loadU32(h + crcAt) != crc32(h, crcAt)) {
    throw RecordingError(damaged + "bytes 0 to " + number(crcAt - 1) + " fail the checksum at byte " + number(crcAt));
  }
  // Checked by the checksum too: what is left wrong was written so.
  if (header_.formatVersion == 0) throw RecordingError(damaged + "its format version at byte 8 is 0");
  if (loadU16(h + kHeaderSize) != size || loadU32(h + kHeaderRecordSize) != kRecordBytes) {
    throw RecordingError(damaged + "its sizes at bytes 10 and 20 are not those of format version " +
                         number(header_.formatVersion));
  }
  // nextFromTail copies slot bytes straight into a TailSlot, so the slot size in the file must
  // equal the struct's.
  if (!first && (loadU32(h + kHeaderTailSlots) != kTailSlots || loadU32(h + kHeaderSlotBytes) != sizeof(TailSlot))) {
    throw RecordingError(damaged + "its tail, described at byte " + number(kHeaderTailSlots) +
                         ", is not one of format version " + number(header_.formatVersion));
  }
  header_.libraryMajor = loadU16(h + kHeaderLibraryMajor);
  header_.libraryMinor = loadU16(h + kHeaderLibraryMinor);
  header_.platform = h[kHeaderPlatform];
  header_.randomState = loadU32(h + kHeaderRandomState);
  header_.matchSeed = static_cast<int32_t>(loadU32(h + kHeaderMatchSeed));
  std::memcpy(header_.record, h + kHeaderRecord, kRecordBytes);
  // The first step is decoded against the record in the header, a later one against the record
  // after the step before it.
  std::memcpy(previous_, header_.record, kRecordBytes);
  model_ = std::make_unique<Model>();
  resetModel(*model_);
  if (!first) {
    // A tail that the file cuts short holds what it holds: the rest reads as empty slots.
    tail_.assign(kTailBytes, 0);
    read(tail_.data(), tail_.size());
  }
}

bool RecordingReader::stop(End end, std::string text) {
  end_ = end;
  endText_ = std::move(text);
  return false;
}

bool RecordingReader::damaged(uint64_t at, const std::string& what) {
  return stop(End::Corrupt, "block " + number(blocks_ + 1) + " (after step " + number(steps_) + ") at byte " +
                                number(at) + " is damaged: " + what);
}

// The file stops before its end mark: what its tail holds after the last whole block follows.
bool RecordingReader::fileStops(const std::string& where) {
  end_ = End::Incomplete;
  endText_ = where;
  inTail_ = !tail_.empty();
  return false;
}

// Reads and checks a block's head and payload, then hands the payload to decoder_. blocks_ and
// blockLeft_ change only after the checks have passed, and false leaves the reason in end_ and
// endText_.
bool RecordingReader::readBlock() {
  const uint64_t at = offset_;
  const std::string which =
      "block " + number(blocks_ + 1) + " (after step " + number(steps_) + ") at byte " + number(at);
  const bool first = header_.formatVersion == kFirstFormatVersion;
  const size_t headBytes = first ? kBlockHeadBytesV1 : kBlockHeadBytes;
  uint8_t head[kBlockHeadBytes];
  const size_t got = read(head, headBytes);
  if (got == 0) {
    return fileStops("the file stops after step " + number(steps_) + " at byte " + number(at) +
                     " without the recording's end mark (the recording was not ended)");
  }
  if (got < headBytes) return fileStops("the file stops inside the head of " + which);
  if (!first && loadU32(head + kBlockHeadCrc) != crc32(head, kBlockHeadCrc)) {
    return damaged(at, "its head fails its checksum");
  }
  if (std::memcmp(head + kBlockMagicAt, kBlockMagic, sizeof kBlockMagic) != 0) {
    return damaged(at, "it does not begin with STEP");
  }
  const uint32_t firstStep = loadU32(head + kBlockFirstStep), steps = loadU32(head + kBlockSteps);
  const uint32_t size = loadU32(head + kBlockPayload), crc = loadU32(head + kBlockCrc);
  // A block names the count of steps before it: after 120 steps the next must say 120, so a lost
  // or repeated block is found.
  if (firstStep != steps_) return damaged(at, "it says it follows step " + number(firstStep));
  if (steps == 0) {
    if (size != 0 || crc != 0) {
      return stop(End::Corrupt, "the end mark after step " + number(steps_) + " at byte " + number(at) + " is damaged");
    }
    uint8_t more;
    // One byte more is asked for to see that the file ends here. If it comes, offset_ has moved
    // past it, hence the minus 1.
    if (read(&more, 1) != 0) {
      return stop(End::Corrupt, "the file is damaged: bytes follow its end mark, from byte " + number(offset_ - 1));
    }
    // An ended recording's tail is empty: a byte there that is not 0 was damaged.
    const auto left = std::find_if(tail_.begin(), tail_.end(), [](uint8_t b) { return b != 0; });
    if (left != tail_.end()) {
      return stop(End::Corrupt, "the file is damaged: its tail, empty in an ended recording, holds a byte at byte " +
                                    number(kHeaderBytes + static_cast<uint64_t>(left - tail_.begin())));
    }
    return stop(End::Marked, "the recording was ended after " + number(steps_) + " steps");
  }
  // Tested before the resize, so a damaged size can't ask for up to 4 GiB; exactly 16 MiB still
  // passes.
  if (size > kLargestPayload) return damaged(at, "its size of " + number(size) + " bytes is impossible");
  payload_.resize(size);
  payloadAt_ = offset_;
  // A block cut short counts as a file that stops, not as damage, so its steps may still come from
  // the tail.
  if (read(payload_.data(), size) < size) {
    return fileStops("the file stops inside " + which + ", of " + number(steps) + " steps");
  }
  if (crc32(payload_.data(), size) != crc) {
    return damaged(at,
                   "its payload of " + number(size) + " bytes from byte " + number(payloadAt_) + " fails its checksum");
  }
  ++blocks_;
  blockLeft_ = steps;
  decoder_.begin(payload_.data(), payload_.size());
  return true;
}

// Whether the slot holds step `step` (its number + 1), and when it does not, whether what it
// holds is a slot that may be there: empty, being written, or an earlier step's that a written
// block holds. Anything else is damage (a flipped bit, words in the wrong order), named so.
RecordingReader::SlotIs RecordingReader::slotHolds(const TailSlot& slot, uint32_t step) const {
  if (header_.formatVersion == kSumSlotsVersion) {
    // Version 2 knows a slot only by its number: one that names another step holds none.
    if (slot.step != step) return SlotIs::Other;
    const bool ended = slot.phase == kSlotEndedV2;
    if ((slot.phase != kSlotBegunV2 && !ended) || beginSumOf(slot) != slot.beginCheck ||
        (ended && endSumOf(slot) != slot.endCheck))
      return SlotIs::Damaged;
    return SlotIs::Step;
  }
  if (slot.phase == kSlotWritten) return SlotIs::Other;
  const bool ended = slot.phase == kSlotEnded;
  if ((slot.phase != kSlotBegun && !ended) || beginCheckOf(slot) != slot.beginCheck ||
      (ended && endCheckOf(slot) != slot.endCheck))
    return SlotIs::Damaged;
  if (slot.step == step) return SlotIs::Step;
  // An earlier step of this slot, in a written block.
  if (slot.step < step && (step - slot.step) % kTailSlots == 0) return SlotIs::Other;
  // Left here are a later step's number, or an earlier one that belongs in another slot.
  return SlotIs::Damaged;
}

// The steps of the tail that follow the blocks: each in the slot of its number, with its
// checks; a step that began but did not end is the last.
bool RecordingReader::nextFromTail(Step& step) {
  // After a step that began but did not end there is nothing to look for, so the next call goes
  // straight to the closing text.
  if (source_ != Source::Begun) {
    // Step numbers start at 1 and slots at 0: with steps_ at 0, step 1 is looked for in slot 0.
    const uint32_t slotIndex = steps_ % kTailSlots;
    TailSlot slot;
    std::memcpy(&slot, tail_.data() + size_t{slotIndex} * sizeof slot, sizeof slot);
    const SlotIs holds = slotHolds(slot, steps_ + 1);
    if (holds == SlotIs::Damaged) {
      inTail_ = false;
      return stop(End::Corrupt, endText_ + "; slot " + number(slotIndex) + " of its tail, at byte " +
                                    number(kHeaderBytes + uint64_t{slotIndex} * sizeof slot) + ", is damaged: step " +
                                    number(steps_ + 1) + " fails its check");
    }
    if (holds == SlotIs::Step) {
      const bool ended = slot.phase == kSlotEnded || slot.phase == kSlotEndedV2;
      stepOfSlot(slot, step);
      source_ = ended ? Source::Tail : Source::Begun;
      std::memcpy(previous_, step.after, kRecordBytes);
      ++fromTail_;
      ++steps_;
      return true;
    }
  }
  // end_ stays Incomplete from fileStops. Clearing inTail_ makes later calls of next() return
  // false without adding to the text again.
  inTail_ = false;
  if (fromTail_ == 0) {
    endText_ += "; its tail holds no later step";
  } else {
    // With steps_ at 105 and fromTail_ at 5 the text names steps 101 to 105.
    endText_ += "; steps " + number(steps_ - fromTail_ + 1) + " to " + number(steps_) + " are from its tail";
    if (source_ == Source::Begun) {
      endText_ += ", and step " + number(steps_) + " began but did not end: the recording process died in it";
    }
  }
  return false;
}

bool RecordingReader::next(Step& step) {
  // Asked first, because fileStops has already set end_ while the tail's steps are still to come.
  if (inTail_) return nextFromTail(step);
  if (end_ != End::None) return false;
  // readBlock may have just opened the tail, so its first step is returned by this same call.
  if (blockLeft_ == 0 && !readBlock()) return inTail_ && nextFromTail(step);
  step = Step{};
  // model_ and previous_ carry over from block to block, so a block can be decoded only after
  // those before it.
  codeStep(decoder_, *model_, previous_, step);
  // The overrun shows only after decoding, so step may be partly filled when false is returned.
  if (decoder_.overrun()) {
    return stop(End::Corrupt, "block " + number(blocks_) + " (payload from byte " + number(payloadAt_) +
                                  ") is damaged: it ends before its step " + number(steps_ + 1));
  }
  source_ = Source::Block;
  std::memcpy(previous_, step.after, kRecordBytes);
  --blockLeft_;
  ++steps_;
  return true;
}

}  // namespace pitchhost
