// pitchcraft-sim: plays Pitchcraft matches with a simulated host and re-runs recorded ones
// (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "sim/commands/batch.h"
#include "sim/commands/options.h"
#include "sim/commands/play.h"
#include "sim/commands/rerun.h"
#include "sim/os/os.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = sim::os::startProgram(argc, argv);
  sim::Command command;
  try {
    command = sim::parseCommandLine(args);
  } catch (const sim::UsageError& e) {
    std::cerr << "pitchcraft-sim: " << e.what() << "\n(pitchcraft-sim --help lists the options)\n";
    return 2;
  }
  int status = 2;
  switch (command.kind) {
    case sim::Command::Play: status = sim::runPlay(command.play, std::cout, std::cerr); break;
    case sim::Command::Batch: status = sim::runBatch(command.batch, std::cout, std::cerr); break;
    case sim::Command::Rerun: status = sim::runRerun(command.rerun, std::cout, std::cerr); break;
    case sim::Command::Help: std::cout << command.helpText; return 0;
  }
  std::cerr << std::flush;
  sim::os::stopHandled();  // a closing console window waits for the clean-up until here
  return status;
}
