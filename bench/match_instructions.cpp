// Plays one seeded eight-minute match in-process with logging off and prints its number of
// update steps: scripts/bench.sh runs it under callgrind, collecting inside pitchcraftUpdate only,
// for the instructions per update step (a figure that does not drift with the machine's load).
// With a file name after the seed the match is recorded into that file, for what a recording
// adds to each step. Usage: pitchcraft_match_instructions [SEED [RECORDING]]
#include <cstdio>
#include <cstdlib>

#include "bridge/exports.h"
#include "host/in_process_engine.h"
#include "scenarios.h"

int main(int argc, char** argv) {
  const int32_t seed = argc > 1 ? std::atoi(argv[1]) : 7;
  freshRecord(0);
  if (argc > 2 && pitchcraftRecordInputs(argv[2]) != 0) return 1;
  pitchhost::MatchDriver driver(inProcessEngine(), benchmarkMatch(seed));
  driver.start();
  while (!driver.finished()) driver.playFrame();
  pitchcraftRecordInputs(nullptr);
  std::printf("steps %lld\n", static_cast<long long>(driver.framesPlayed()));
  return 0;
}
