// Reading a recording that pitchcraftRecordInputs wrote (docs/recording.md): its header, then one
// step after another. The steps are decoded by the format's own codec, the one the library's
// writer codes them with (src/recording/codec.h: standard C++ only, no other header of the
// library), so reader and writer cannot drift apart.
//
// Whatever the file holds, reading it never reads outside the file's bytes nor crashes: a
// file of another kind, of a newer format or with a damaged header is an error; a damaged or
// cut-off block ends the steps with an account of where and why.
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

#include "src/recording/codec.h"

namespace pitchhost {

class RecordingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct RecordingHeader {
  uint16_t formatVersion = 0;
  uint16_t libraryMajor = 0;
  uint16_t libraryMinor = 0;
  uint8_t platform = 0;       // a recording::Platform value
  uint32_t randomState = 0;   // the generator's state when the recording started
  int32_t matchSeed = 0;      // what pitchcraftSeedRandom had set; 0: the clock
  recording::Words record{};  // the record when the recording started
};

// "Windows", "Linux", or "another platform".
const char* platformName(uint8_t platform);

// A path as UTF-8 for messages (path::string() is the ANSI code page on Windows).
std::string utf8Text(const std::filesystem::path& p);

class RecordingReader {
public:
  enum class End {
    None,       // steps are left to read
    Marked,     // the recording was ended: its end mark follows the last step
    Truncated,  // the file stops before the end mark, after the last whole block or inside one
    Corrupt,    // a block fails its checks
  };

  // Opens `file` and reads its header. Throws RecordingError naming the problem.
  explicit RecordingReader(const std::filesystem::path& file);
  // Reads from memory (the fuzzer). Throws RecordingError.
  explicit RecordingReader(std::vector<uint8_t> bytes);
  ~RecordingReader();
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;

  const RecordingHeader& header() const { return header_; }

  // Decodes the next step into `step`: the record before and after it (the targets, which are
  // not recorded one by one, are left as before), what happened to the generator, the code
  // and the digests. False when no step is left: end() then tells why.
  bool next(recording::Step& step);
  // The record as the recording says the last step left it, targets aside (the header's
  // record before the first step).
  const recording::Words& previous() const { return previous_; }
  uint32_t stepsRead() const { return steps_; }

  End end() const { return end_; }
  // Where and why the steps ended, as a sentence ("the recording was ended after 300 steps").
  const std::string& endText() const { return endText_; }

private:
  void readHeader();
  bool readBlock();
  size_t read(uint8_t* into, size_t count);
  bool stop(End end, std::string text);

  // Reads up to `count` bytes of the file; fewer at its end.
  std::function<size_t(uint8_t* into, size_t count)> readFile_;
  std::vector<uint8_t> memory_;
  size_t memoryAt_ = 0;
  bool fromMemory_ = false;
  std::string name_;

  RecordingHeader header_;
  std::unique_ptr<recording::Model> model_;
  recording::Words previous_{};
  recording::Decoder decoder_;
  std::vector<uint8_t> payload_;
  uint32_t blocks_ = 0;
  uint32_t blockLeft_ = 0;
  uint32_t steps_ = 0;
  End end_ = End::None;
  std::string endText_;
};

}  // namespace pitchhost
