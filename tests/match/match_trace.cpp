// Plays the seeded match scenario and writes its trace into the file named by the argument: for
// every step the step code (4 bytes) and the match record's bytes, then the bytes of the final
// Pitchcraft.log. Built for Linux and for Windows, so that the two runs can be compared byte for
// byte (compare_traces.sh). Run it in an empty directory: the library writes its log there.
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "bridge/exports.h"
#include "record/game.h"
#include "support/scripted_host.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TRACE-FILE\n", argv[0]);
    return 2;
  }
  std::remove("Pitchcraft.log");  // the library appends; the trace holds this run's entries only
  std::ofstream trace(argv[1], std::ios::binary | std::ios::trunc);
  if (!trace) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 2;
  }

  // The loader entry is not linked into this program: set the log thresholds as it does.
  Game& record = *static_cast<Game*>(getGameAdr());
  record.infoLevel = record.warningLevel = record.errorLevel = 3;

  ScriptedHost host(seededMatchScript());
  host.start();
  bool played = playSeededMatch(host, [&](int32_t code) {
    trace.write(reinterpret_cast<const char*>(&code), sizeof code);
    trace.write(static_cast<const char*>(getGameAdr()), sizeof(Game));
  });

  std::ifstream log("Pitchcraft.log", std::ios::binary);
  trace << log.rdbuf();
  trace.close();

  std::printf("%d steps, %d bytes per step, final state %d, timer %d\n", host.steps(),
              static_cast<int>(sizeof(int32_t) + sizeof(Game)), static_cast<int>(record.state),
              static_cast<int>(record.timer));
  if (!played) std::fprintf(stderr, "the scenario did not reach its end\n");
  return played && trace ? 0 : 1;
}
