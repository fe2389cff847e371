// Reading a recording that pitchcraftRecordInputs wrote (docs/recording.md): its header, then one
// step after another. The file is read by the format's own headers, the ones the library's
// writer codes it with (src/recording: file_layout.h, tail.h and model.h, standard C++ only, no
// other header of the library), so reader and writer cannot drift apart.
//
// Whatever the file holds, reading it never reads outside the file's bytes nor crashes: a
// file of another kind, of a newer format or with a damaged header is an error; a damaged
// block ends the steps with an account of where (the byte offset) and why. A file of format
// version 2 that stops before its end mark (a process that died, a file cut short) goes on
// with the raw steps of its tail that follow its last whole block.
//
// Reading from a file is in recording_file.cpp, apart, so that the WebAssembly build, whose C++
// library has no file streams, reads recordings from memory with the rest of this reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files.h"  // utf8Text
#include "src/recording/model.h"
#include "src/recording/range_coder.h"
#include "src/recording/record_words.h"
#include "src/recording/step.h"
#include "src/recording/tail.h"

namespace pitchhost {

class RecordingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct RecordingHeader {
  uint16_t formatVersion = 0;
  uint16_t libraryMajor = 0;
  uint16_t libraryMinor = 0;
  uint8_t platform = 0;       // a recording::Platform value (file_layout.h)
  uint32_t randomState = 0;   // the generator's state when the recording started
  int32_t matchSeed = 0;      // what pitchcraftSeedRandom had set; 0: the clock
  recording::Words record{};  // the record when the recording started
};

// "Windows", "Linux", or "another platform".
const char* platformName(uint8_t platform);

class RecordingReader {
public:
  enum class End {
    None,        // steps are left to read
    Marked,      // the recording was ended: its end mark follows the last step
    Incomplete,  // the file stops before the end mark: the recording was not ended, or it was cut
    Corrupt,     // the file is damaged: a block or a slot of the tail fails its checks
  };
  // Where the step that next() gave comes from.
  enum class Source {
    Block,  // a coded block: the targets after it are known by their digests only
    Tail,   // the tail: the whole record before and after it, as the recording process had them
    Begun,  // the tail, a step that began but never ended: the recording process died in it
  };

  // Opens `file` and reads its header. Throws RecordingError naming the problem.
  explicit RecordingReader(const std::filesystem::path& file);
  // Reads from memory (the fuzzer). Throws RecordingError.
  explicit RecordingReader(std::vector<uint8_t> bytes);
  ~RecordingReader();
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;

  const RecordingHeader& header() const { return header_; }

  // Decodes the next step into `step`: the record before and after it, what happened to the
  // generator, the code and the digests. From a block, the targets after it (which are not
  // recorded one by one) are left as before it; from the tail every word is as it was. A
  // Begun step has only its record before, its generator and whether the worker ran it: its
  // record after is the one before, its code 0. False when no step is left: end() then
  // tells why.
  bool next(recording::Step& step);
  Source source() const { return source_; }
  // The record as the recording says the last step left it (the header's record before the
  // first step); after a block's step its targets are as they were before that step.
  const recording::Words& previous() const { return previous_; }
  uint32_t stepsRead() const { return steps_; }
  // Steps that came from the tail (the last of them perhaps Begun).
  uint32_t stepsFromTail() const { return fromTail_; }

  End end() const { return end_; }
  // Where and why the steps ended, as a sentence ("the recording was ended after 300 steps").
  const std::string& endText() const { return endText_; }

private:
  void readHeader();
  bool readBlock();
  bool nextFromTail(recording::Step& step);
  enum class SlotIs { Step, Other, Damaged };
  SlotIs slotHolds(const recording::TailSlot& slot, uint32_t step) const;
  size_t read(uint8_t* into, size_t count);
  bool stop(End end, std::string text);
  bool damaged(uint64_t at, const std::string& what);
  bool fileStops(const std::string& where);

  // Reads up to `count` bytes of the file; fewer at its end.
  std::function<size_t(uint8_t* into, size_t count)> readFile_;
  std::vector<uint8_t> memory_;
  size_t memoryAt_ = 0;
  bool fromMemory_ = false;
  std::string name_;
  uint64_t offset_ = 0;  // bytes read so far

  RecordingHeader header_;
  std::unique_ptr<recording::Model> model_;
  recording::Words previous_{};
  recording::Decoder decoder_;
  std::vector<uint8_t> payload_;
  uint64_t payloadAt_ = 0;  // the current block's payload's offset in the file
  std::vector<uint8_t> tail_;
  bool inTail_ = false;
  Source source_ = Source::Block;
  uint32_t blocks_ = 0;
  uint32_t blockLeft_ = 0;
  uint32_t steps_ = 0;
  uint32_t fromTail_ = 0;
  End end_ = End::None;
  std::string endText_;
};

}  // namespace pitchhost
