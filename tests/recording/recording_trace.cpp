// Records a seeded match into a file and writes that recording, then the library's log, into
// the file named by the argument, with the two bytes of the header that name the platform set
// to 0: built for Linux, Windows and WebAssembly (whose recorder codes on the step's thread,
// having no other), so that compare_traces.sh shows that one match gives one file everywhere.
// Run it in an empty directory: the library writes its log and the recording there.
// Usage: pitchcraft_recording_trace recorded TRACE-FILE
//
// C stdio rather than file streams: the WebAssembly build's C++ library has none.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridge/exports.h"
#include "bridge/shared.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "record/game.h"
#include "recording/file_layout.h"
#include "recording/little_endian.h"

namespace {

std::vector<uint8_t> fileBytes(const char* path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "recorded") != 0) {
    std::fprintf(stderr, "usage: %s recorded TRACE-FILE\n", argv[0]);
    return 2;
  }
  std::remove("Pitchcraft.log");
  // The loader entry is not linked into this program: set the log thresholds as it does.
  Game& record = *static_cast<Game*>(getGameAdr());
  record.infoLevel = record.warningLevel = record.errorLevel = 3;

  // Two minutes of 11 a side with the scripted person: kicks, restarts, the person's keys.
  pitchhost::MatchSetup setup;
  setup.seed = 41;
  setup.controlMode = 3;
  setup.gameEndMode = 1;
  if (pitchcraftRecordInputs("match.rec") != 0) return 1;
  pitchhost::MatchDriver driver(inProcessEngine(), setup);
  driver.start();
  while (!driver.finished() && driver.framesPlayed() < 30 * 120) driver.playFrame();
  if (pitchcraftRecordInputs(nullptr) != 0) return 1;

  std::vector<uint8_t> trace = fileBytes("match.rec");
  if (trace.size() < recording::kHeaderBytes) return 1;
  trace[recording::kHeaderPlatform] = 0;
  recording::storeU32(&trace[recording::kHeaderCrc], 0);
  const std::vector<uint8_t> log = fileBytes("Pitchcraft.log");
  trace.insert(trace.end(), log.begin(), log.end());
  std::FILE* out = std::fopen(argv[2], "wb");
  const bool written = out && std::fwrite(trace.data(), 1, trace.size(), out) == trace.size() && std::fclose(out) == 0;
  std::printf("recorded: %lld steps, a recording of %zu bytes\n", static_cast<long long>(driver.framesPlayed()),
              trace.size() - log.size());
  return written ? 0 : 1;
}
