// Plays a seeded scenario and writes its trace into the file named by the argument: for every
// step the step code (4 bytes) and the match record's bytes, then the bytes of the final
// Pitchcraft.log. Built for Linux and for Windows, so that the two runs can be compared byte for
// byte (compare_traces.sh). Run it in an empty directory: the library writes its log there.
//
// Scenarios: "walk", the scripted host's match (players walk, kicks are not carried out, the
// reset key); "match", a whole match to three goals with the simulated host's physics, every
// kick carried out.
#include <cstdint>
#include <cstdio>
#include <fstream>

#include <cstring>

#include "bridge/exports.h"
#include "host/driver.h"
#include "record/game.h"
#include "support/in_process_engine.h"
#include "support/scripted_host.h"

namespace {

using StepSink = std::function<void(int32_t code)>;

bool playWalk(const StepSink& afterStep) {
  ScriptedHost host(seededMatchScript());
  host.start();
  return playSeededMatch(host, afterStep);
}

bool playWholeMatch(const StepSink& afterStep) {
  pitchhost::MatchSetup setup;
  setup.seed = 25;
  setup.gameEndMode = 5;  // three goals
  setup.controlMode = 3;  // with the scripted person's passes
  pitchhost::MatchDriver driver(inProcessEngine(), setup);
  driver.start();
  const int64_t maxFrames = int64_t{setup.fps} * 60 * 30;
  while (!driver.finished() && driver.framesPlayed() < maxFrames) afterStep(driver.playFrame().stepCode);
  return driver.finished();
}

}  // namespace

int main(int argc, char** argv) {
  const bool walk = argc == 3 && std::strcmp(argv[1], "walk") == 0;
  if (argc != 3 || (!walk && std::strcmp(argv[1], "match") != 0)) {
    std::fprintf(stderr, "usage: %s walk|match TRACE-FILE\n", argv[0]);
    return 2;
  }
  std::remove("Pitchcraft.log");  // the library appends; the trace holds this run's entries only
  std::ofstream trace(argv[2], std::ios::binary | std::ios::trunc);
  if (!trace) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }

  // The loader entry is not linked into this program: set the log thresholds as it does.
  Game& record = *static_cast<Game*>(getGameAdr());
  record.infoLevel = record.warningLevel = record.errorLevel = 3;

  int steps = 0;
  const StepSink writeStep = [&](int32_t code) {
    trace.write(reinterpret_cast<const char*>(&code), sizeof code);
    trace.write(static_cast<const char*>(getGameAdr()), sizeof(Game));
    ++steps;
  };
  bool played = walk ? playWalk(writeStep) : playWholeMatch(writeStep);

  std::ifstream log("Pitchcraft.log", std::ios::binary);
  trace << log.rdbuf();
  trace.close();

  std::printf("%s: %d steps, %d bytes per step, final state %d, timer %d\n", argv[1], steps,
              static_cast<int>(sizeof(int32_t) + sizeof(Game)), static_cast<int>(record.state),
              static_cast<int>(record.timer));
  if (!played) std::fprintf(stderr, "the scenario did not reach its end\n");
  return played && trace ? 0 : 1;
}
