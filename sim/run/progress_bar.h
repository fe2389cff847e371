// How far work done in many child processes has come, on standard error: a bar redrawn in place
// on a terminal, and elsewhere (a log, a pipe) a line each time a part is done.
#pragma once

#include <ostream>
#include <string>

namespace sim {

class ProgressBar {
public:
  // `total` parts, named `parts` ("matches").
  ProgressBar(std::ostream& err, int total, std::string parts);
  void show(int done, int running, int failed);
  // Ends the bar's line on a terminal.
  void end();

private:
  std::ostream& err_;
  int total_;
  std::string parts_;
  bool tty_;
  int lastDone_ = -1;
};

}  // namespace sim
