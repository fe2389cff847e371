// Re-runs a recording with the library linked in: every step fed and judged as pitchcraft-sim's
// rerun does it (host/rerun.h), for the WebAssembly build, which loads no library and has no file
// streams (the file is read with C stdio). Prints "N steps, all matched" and exits with 0 only
// when the file is whole (it ends with its end mark) and every step matched; else it names the
// first step that departs, or where the file ends, and exits with 1 (2: no recording to read).
// Usage: rerun_recording RECORDING
// Run it in an empty directory: the library writes its log there.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/in_process_engine.h"
#include "host/recording.h"
#include "host/rerun.h"

namespace {

std::vector<uint8_t> fileBytes(const char* path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) throw pitchhost::RecordingError(std::string("cannot read ") + path);
  uint8_t chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw pitchhost::RecordingError(std::string("cannot read ") + path);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RECORDING\n", argv[0]);
    return 2;
  }
  try {
    pitchhost::RecordingReader reader(fileBytes(argv[1]));
    const pitchhost::EngineApi api = inProcessEngine();
    pitchhost::startRerun(api, reader.header());
    recording::Step step;
    recording::Words previous, before, after;
    for (;;) {
      std::memcpy(previous, reader.previous(), sizeof previous);
      if (!reader.next(step)) break;
      pitchhost::writeRecordedInputs(api, step, reader.source(), previous, before);
      const int32_t code = api.pitchcraftUpdate(api.context);
      std::memcpy(after, api.getGameAdr(api.context), sizeof after);
      const std::vector<std::string> differences = pitchhost::stepDifferences(step, after, code);
      if (!differences.empty()) {
        std::printf("step %u departs from the recording:\n", reader.stepsRead());
        for (const std::string& line : differences) std::printf("  %s\n", line.c_str());
        return 1;
      }
    }
    if (reader.end() != pitchhost::RecordingReader::End::Marked) {
      std::printf("%u steps matched, but %s\n", reader.stepsRead(), reader.endText().c_str());
      return 1;
    }
    std::printf("%u steps, all matched\n", reader.stepsRead());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rerun_recording: %s\n", e.what());
    return 2;
  }
}
