#include "recording.h"

#include <cstring>

namespace pitchhost {

namespace {

using namespace recording;

// No block of a writer comes near this; a larger size says the head is damaged.
constexpr uint32_t kLargestPayload = 16u << 20;

}  // namespace

// A path as UTF-8 for messages (path::string() is the ANSI code page on Windows).
std::string utf8Text(const std::filesystem::path& p) {
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

const char* platformName(uint8_t platform) {
  switch (platform) {
    case kPlatformWindows: return "Windows";
    case kPlatformLinux: return "Linux";
    default: return "another platform";
  }
}

RecordingReader::RecordingReader(const std::filesystem::path& file) : name_(utf8Text(file)) {
  file_.open(file, std::ios::binary);
  if (!file_) throw RecordingError("cannot read " + name_);
  readHeader();
}

RecordingReader::RecordingReader(std::vector<uint8_t> bytes)
    : memory_(std::move(bytes)), fromMemory_(true), name_("the recording") {
  readHeader();
}

RecordingReader::~RecordingReader() = default;

size_t RecordingReader::read(uint8_t* into, size_t count) {
  if (fromMemory_) {
    size_t n = std::min(count, memory_.size() - memoryAt_);
    if (n > 0) std::memcpy(into, memory_.data() + memoryAt_, n);
    memoryAt_ += n;
    return n;
  }
  file_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  return static_cast<size_t>(file_.gcount());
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
  const bool first = header_.formatVersion == kFirstFormatVersion;
  const uint32_t size = first ? kHeaderBytesV1 : kHeaderBytes, crcAt = first ? kHeaderCrcV1 : kHeaderCrc;
  if (!first) got += read(h + got, size - got);
  if (got < size) throw RecordingError(name_ + " ends inside its header");
  if (loadU32(h + crcAt) != crc32(h, crcAt) || header_.formatVersion == 0 || loadU16(h + kHeaderSize) != size ||
      loadU32(h + kHeaderRecordSize) != kRecordBytes ||
      (!first && (loadU32(h + kHeaderTailSlots) != kTailSlots || loadU32(h + kHeaderSlotBytes) != sizeof(TailSlot)))) {
    throw RecordingError("the header of " + name_ + " is damaged (it fails its checksum)");
  }
  if (!first) {
    std::vector<uint8_t> tail(kTailBytes);
    if (read(tail.data(), tail.size()) < tail.size()) throw RecordingError(name_ + " ends inside its tail");
  }
  header_.libraryMajor = loadU16(h + kHeaderLibraryMajor);
  header_.libraryMinor = loadU16(h + kHeaderLibraryMinor);
  header_.platform = h[kHeaderPlatform];
  header_.randomState = loadU32(h + kHeaderRandomState);
  header_.matchSeed = static_cast<int32_t>(loadU32(h + kHeaderMatchSeed));
  std::memcpy(header_.record, h + kHeaderRecord, kRecordBytes);
  std::memcpy(previous_, header_.record, kRecordBytes);
  model_ = std::make_unique<Model>();
  resetModel(*model_);
}

bool RecordingReader::stop(End end, std::string text) {
  end_ = end;
  endText_ = std::move(text);
  return false;
}

bool RecordingReader::readBlock() {
  const std::string which = "block " + std::to_string(blocks_ + 1) + " (after step " + std::to_string(steps_) + ")";
  uint8_t head[kBlockHeadBytes];
  const size_t headBytes = header_.formatVersion == kFirstFormatVersion ? kBlockHeadBytesV1 : kBlockHeadBytes;
  const size_t got = read(head, headBytes);
  if (got == 0) {
    return stop(End::Truncated, "the file stops after step " + std::to_string(steps_) +
                                    " without the recording's end mark (the recording was not ended)");
  }
  if (got < headBytes) {
    return stop(End::Truncated, "the file stops inside the head of " + which + "; " + std::to_string(steps_) +
                                    " whole steps were read");
  }
  if (std::memcmp(head + kBlockMagicAt, kBlockMagic, sizeof kBlockMagic) != 0) {
    return stop(End::Corrupt, which + " is damaged: it does not begin with STEP");
  }
  if (headBytes == kBlockHeadBytes && loadU32(head + kBlockHeadCrc) != crc32(head, kBlockHeadCrc)) {
    return stop(End::Corrupt, which + " is damaged: its head fails its checksum");
  }
  const uint32_t first = loadU32(head + kBlockFirstStep), steps = loadU32(head + kBlockSteps);
  const uint32_t size = loadU32(head + kBlockPayload), crc = loadU32(head + kBlockCrc);
  if (first != steps_) {
    return stop(End::Corrupt, which + " is damaged: it says it follows step " + std::to_string(first));
  }
  if (steps == 0) {
    if (size != 0) return stop(End::Corrupt, "the end mark after step " + std::to_string(steps_) + " is damaged");
    return stop(End::Marked, "the recording was ended after " + std::to_string(steps_) + " steps");
  }
  if (size > kLargestPayload) return stop(End::Corrupt, which + " is damaged: its size is impossible");
  payload_.resize(size);
  if (read(payload_.data(), size) < size) {
    return stop(End::Truncated, "the file stops inside " + which + " of " + std::to_string(steps) + " steps; " +
                                    std::to_string(steps_) + " whole steps were read");
  }
  if (crc32(payload_.data(), size) != crc) return stop(End::Corrupt, which + " is damaged: it fails its checksum");
  ++blocks_;
  blockLeft_ = steps;
  decoder_.begin(payload_.data(), payload_.size());
  return true;
}

bool RecordingReader::next(Step& step) {
  if (end_ != End::None) return false;
  if (blockLeft_ == 0 && !readBlock()) return false;
  step = Step{};
  codeStep(decoder_, *model_, previous_, step);
  if (decoder_.overrun()) {
    return stop(End::Corrupt, "block " + std::to_string(blocks_) + " is damaged: it ends before its step " +
                                  std::to_string(steps_ + 1));
  }
  std::memcpy(previous_, step.after, kRecordBytes);
  --blockLeft_;
  ++steps_;
  return true;
}

}  // namespace pitchhost
