/*
 * Each show() builds the whole line afresh from its arguments; lastDone_ is the one value carried
 * between calls, and end() follows the last show().
 */
#include "sim/run/progress_bar.h"

#include <cstdio>

#include "sim/os/os.h"

namespace sim {

ProgressBar::ProgressBar(std::ostream& err, int total, std::string parts)
    : err_(err), total_(total), parts_(std::move(parts)), tty_(os::stderrIsTerminal()) {}

void ProgressBar::show(int done, int running, int failed) {
  const int width = 30;
  // With 3 of 8 done, 3 * 30 / 8 gives 11 cells; a total of 0 draws a full bar instead of dividing
  // by zero.
  int filled = total_ ? done * width / total_ : width;
  std::string bar(static_cast<size_t>(filled), '=');
  if (filled < width) bar += '>';
  bar.resize(width, ' ');
  char buf[160];
  std::snprintf(buf, sizeof buf, "[%s] %d/%d %s, %d running, %d failed", bar.c_str(), done, total_, parts_.c_str(),
                running, failed);
  if (tty_) {
    err_ << "\r" << buf << std::flush;
  } else if (done != lastDone_) {
    err_ << buf << "\n" << std::flush;
  }
  lastDone_ = done;
}

void ProgressBar::end() {
  if (tty_) err_ << "\n" << std::flush;
}

}  // namespace sim
