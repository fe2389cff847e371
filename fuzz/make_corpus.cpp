// Writes the fuzzers' seed inputs: records captured from a seeded whole match played by the
// simulated host, the first time the match is in each of a few states, each followed by a
// script of steps; and recordings of the same match: one from before its set-up (40 steps), one
// begun in the middle (300 steps), and that one as it stood after 100 steps, not yet ended.
// Usage: pitchcraft_make_corpus DIR RECORDING-DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/exports.h"
#include "bridge/shared.h"
#include "host/driver.h"
#include "host/in_process_engine.h"
#include "record/game.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR RECORDING-DIR\n", argv[0]);
    return 2;
  }
  struct Wanted {
    int32_t state;
    const char* name;
    bool written;
  } wanted[] = {{StateInitPositions, "init-positions", false},
                {StateHasBall, "open-play", false},
                {StateOutsideFindBall, "fetch", false},
                {StateMustServe, "serve", false},
                {StateGoalKeeperHasBall, "goalkeeper", false},
                {StateMadeGoal, "goal", false},
                {StateOffside, "offside", false}};

  game = Game{};
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  pitchhost::MatchSetup setup;
  setup.seed = 25;
  setup.gameEndMode = 5;
  setup.controlMode = 3;
  pitchhost::MatchDriver driver(inProcessEngine(), setup);
  driver.start();
  while (!driver.finished()) {
    driver.playFrame();
    for (Wanted& w : wanted) {
      if (w.written || game.state != w.state) continue;
      // Host mode (0: anything goes), the record, then ten times 16 steps of 33 ms.
      std::vector<char> bytes(1, 0);
      const char* record = reinterpret_cast<const char*>(&game);
      bytes.insert(bytes.end(), record, record + sizeof game);
      for (int i = 0; i < 10; ++i) bytes.insert(bytes.end(), {0, 15, 33});
      std::ofstream(std::string(argv[1]) + "/" + w.name, std::ios::binary).write(bytes.data(), bytes.size());
      w.written = true;
    }
  }
  // A host that keeps its contract: set-up parameters and steps from these bytes.
  const char contract[] = {1, 3,  10, 0x40, 0x7f, 0x20, 0x60, 2, 1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
                           0, 15, 33, 2,    0,    4,    1,    2, 3, 0,    15,   33,   0,    15,   33};
  std::ofstream(std::string(argv[1]) + "/contract", std::ios::binary).write(contract, sizeof contract);

  // The same match again, recorded twice.
  game = Game{};
  game.infoLevel = game.warningLevel = game.errorLevel = 3;
  const std::string recordings = argv[2];
  pitchhost::MatchDriver again(inProcessEngine(), setup);
  pitchcraftRecordInputs((recordings + "/from-the-start").c_str());
  again.start();
  for (int64_t frame = 1; frame <= 1300; ++frame) {
    again.playFrame();
    if (frame == 40 || frame == 1300) pitchcraftRecordInputs(nullptr);
    if (frame == 1000) pitchcraftRecordInputs((recordings + "/in-the-middle").c_str());
    if (frame == 1100) {
      // As a process that died here leaves it: blocks, then steps in the tail alone.
      std::ifstream live(recordings + "/in-the-middle", std::ios::binary);
      std::ofstream(recordings + "/unended", std::ios::binary) << live.rdbuf();
    }
  }

  int missing = 0;
  for (const Wanted& w : wanted) {
    if (w.written) continue;
    std::fprintf(stderr, "the match never was in state %s (no seed %s)\n", recordValueName(kMatchStateNames, w.state),
                 w.name);
    ++missing;
  }
  return missing == 0 ? 0 : 1;
}
