/*
 * Runs child processes side by side and reports how each ended. The owner calls start for each
 * child and then watch repeatedly, which polls the list, kills what is past its deadline and hands
 * over what has ended. A stop request only cuts out the pause in watch; the owner must then call
 * stopAll.
 */
#include "sim/run/child_watcher.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace sim {

struct ChildWatcher::Child {
  int id;
  std::unique_ptr<os::ChildProcess> process;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool timedOut = false;
};

ChildWatcher::ChildWatcher() { os::catchStopRequests(); }

// Defined here because the vector needs the complete Child type to destroy its elements.
ChildWatcher::~ChildWatcher() = default;

size_t ChildWatcher::running() const { return children_.size(); }

bool ChildWatcher::start(int id, const os::ProcessLaunch& launch, std::optional<std::chrono::seconds> timeout,
                         std::string& error) {
  std::unique_ptr<os::ChildProcess> process = os::ChildProcess::start(launch, error);
  if (!process) return false;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
  children_.push_back(Child{id, std::move(process), deadline});
  return true;
}

bool ChildWatcher::watch(const std::function<void(const ChildEnd&)>& ended) {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < children_.size();) {
    Child& c = children_[i];
    std::optional<os::ProcessEnd> end = c.process->poll();
    if (!end) {
      // A killed child stays listed until a later poll sees its end; timedOut keeps it from being
      // killed again.
      if (!c.timedOut && c.deadline && now > *c.deadline) {
        c.process->kill();
        c.timedOut = true;
      }
      ++i;
      continue;
    }
    // Copied out first, as erasing leaves `c` dangling. The index stays put because the next child
    // moves into this place, and `ended` runs after the erase, so it may start another child.
    const ChildEnd what{c.id, std::move(*end), c.timedOut};
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    any = true;
    ended(what);
  }
  if (!any && !os::stopRequest()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return any;
}

std::vector<int> ChildWatcher::stopAll() {
  // All are killed before the first wait, so they end together and not one after another.
  for (Child& c : children_) c.process->kill();
  std::vector<int> ids;
  for (Child& c : children_) {
    c.process->wait();
    ids.push_back(c.id);
  }
  children_.clear();
  return ids;
}

std::string stopRequestName() { return os::stopRequest().value_or("a stop request"); }

std::string childFileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string childFileFirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) return line;
  }
  return "";
}

}  // namespace sim
