// The reader's file, read through a file stream: left out of the WebAssembly build, whose C++
// library has none.
#include <fstream>

#include "recording.h"

namespace pitchhost {

RecordingReader::RecordingReader(const std::filesystem::path& file) : name_(utf8Text(file)) {
  // A folder opens as a stream on Linux and not at all on Windows: either way it is named so.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) throw RecordingError(name_ + " is a folder, not a recording");
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (!*stream) throw RecordingError("cannot read " + name_);
  readFile_ = [stream](uint8_t* into, size_t count) {
    stream->read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<size_t>(stream->gcount());
  };
  readHeader();
}

}  // namespace pitchhost
