// The child processes that a command runs its work in, watched: each started with a time-out or
// none, ended at once when its time is up or when a stop request comes (Ctrl+C, SIGTERM, SIGHUP,
// a closing console window), and what an ended one left in its files.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/os/os.h"

namespace sim {

// How a watched child ended.
struct ChildEnd {
  int id = 0;  // as given to ChildWatcher::start
  os::ProcessEnd end;
  bool timedOut = false;  // ended by the watcher as its time was up
};

class ChildWatcher {
public:
  // From here on a stop request is noted instead of ending this program: the children are out
  // of the terminal's reach, and their owner ends them and clears up after them (stopAll).
  ChildWatcher();
  ~ChildWatcher();  // a child that still runs is left running (the system ends it with this program)
  ChildWatcher(const ChildWatcher&) = delete;
  ChildWatcher& operator=(const ChildWatcher&) = delete;

  // Starts a child known by `id` that may run for `timeout` of wall time (nothing: as long as it
  // takes). False, with `error` set, when it cannot be started.
  bool start(int id, const os::ProcessLaunch& launch, std::optional<std::chrono::seconds> timeout, std::string& error);
  size_t running() const;

  // One look at the running children, in the order they were started: each that has ended is
  // forgotten and handed to `ended`; one whose time is up is ended, and handed on once it is seen
  // to have ended. When none had ended and no stop request is noted, a pause of 20 ms follows.
  // Returns whether one had ended.
  bool watch(const std::function<void(const ChildEnd&)>& ended);

  // After a stop request: ends every running child at once and waits until each has ended.
  // Returns their ids, in the order they were started; none is running then.
  std::vector<int> stopAll();

private:
  struct Child;
  std::vector<Child> children_;
};

// The stop request noted, as a person names it ("Ctrl+C", "SIGTERM", ...).
std::string stopRequestName();

// A file that a child wrote, once it has ended: its text as it is, "" when there is none (text
// mode: the child's line ends are this system's, as this program's are).
std::string childFileText(const std::filesystem::path& file);
// Its first line that is not empty, "" when there is none.
std::string childFileFirstLine(const std::filesystem::path& file);

}  // namespace sim
