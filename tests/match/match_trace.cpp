// Plays a seeded scenario and writes its trace into the file named by the argument: for every
// step the step code (4 bytes) and the match record's bytes, then the bytes of the final
// Pitchcraft.log. Built for Linux and for Windows, so that the two runs can be compared byte for
// byte (compare_traces.sh). Run it in an empty directory: the library writes its log there.
//
// Scenarios: "walk", the scripted host's match (players walk, kicks are not carried out, the
// reset key); "match", a whole match to three goals with the simulated host's physics, every
// kick carried out, and the scripted person in team 0; "computer", a whole three-minute match
// of the simulated host, computer against computer.
//
// C stdio rather than file streams: the WebAssembly build's C++ library has none.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bridge/exports.h"
#include "bridge/shared.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "record/game.h"
#include "support/scripted_host.h"

namespace {

using StepSink = std::function<void(int32_t code)>;

bool playWalk(const StepSink& afterStep) {
  ScriptedHost host(seededMatchScript());
  host.start();
  return playSeededMatch(host, afterStep);
}

bool playWholeMatch(const pitchhost::MatchSetup& setup, const StepSink& afterStep) {
  pitchhost::MatchDriver driver(inProcessEngine(), setup);
  driver.start();
  const int64_t maxFrames = int64_t{setup.fps} * 60 * 30;
  while (!driver.finished() && driver.framesPlayed() < maxFrames) afterStep(driver.playFrame().stepCode);
  return driver.finished();
}

pitchhost::MatchSetup scenarioSetup(bool withPerson) {
  pitchhost::MatchSetup setup;
  setup.seed = 25;
  if (withPerson) {
    setup.gameEndMode = 5;  // three goals
    setup.controlMode = 3;  // with the scripted person's passes
  } else {
    setup.gameEndMode = 2;  // three minutes
  }
  return setup;
}

}  // namespace

int main(int argc, char** argv) {
  const char* scenario = argc == 3 ? argv[1] : "";
  const bool walk = std::strcmp(scenario, "walk") == 0;
  const bool match = std::strcmp(scenario, "match") == 0;
  if (!walk && !match && std::strcmp(scenario, "computer") != 0) {
    std::fprintf(stderr, "usage: %s walk|match|computer TRACE-FILE\n", argv[0]);
    return 2;
  }
  std::remove("Pitchcraft.log");  // the library appends; the trace holds this run's entries only
  std::FILE* trace = std::fopen(argv[2], "wb");
  if (!trace) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }

  // The loader entry is not linked into this program: set the log thresholds as it does.
  Game& record = *static_cast<Game*>(getGameAdr());
  record.infoLevel = record.warningLevel = record.errorLevel = 3;

  int steps = 0;
  const StepSink writeStep = [&](int32_t code) {
    std::fwrite(&code, sizeof code, 1, trace);
    std::fwrite(getGameAdr(), sizeof(Game), 1, trace);
    ++steps;
  };
  bool played = walk ? playWalk(writeStep) : playWholeMatch(scenarioSetup(match), writeStep);

  if (std::FILE* log = std::fopen("Pitchcraft.log", "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, log)) > 0;) std::fwrite(chunk, 1, n, trace);
    std::fclose(log);
  }
  const bool written = std::ferror(trace) == 0 && std::fclose(trace) == 0;

  std::printf("%s: %d steps, %d bytes per step, final state %d, timer %d\n", scenario, steps,
              static_cast<int>(sizeof(int32_t) + sizeof(Game)), static_cast<int>(record.state),
              static_cast<int>(record.timer));
  if (!played) std::fprintf(stderr, "the scenario did not reach its end\n");
  if (!written) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return played && written ? 0 : 1;
}
