// A run's output folder. Files are written into a hidden sibling, ".NAME.incomplete", which is
// renamed to NAME only once the run is complete: a folder under its final name is always a
// finished run, and a previous run's folder is never written into. While its run goes on, the
// working folder holds a lock (".lock" in it) that the system lets go when the run's process
// ends in any way: a working folder that nobody holds was left by a run that failed or was
// stopped, and is reported as such, never taken for a result or for a run still going.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

namespace os {
class FileLock;
}

class RunFolder {
public:
  // Creates the working folder for `finalPath`. Throws RunError when `finalPath` exists, when
  // its working folder exists (in use by another run, or left by one that did not finish), or
  // when the folder cannot be created or written.
  explicit RunFolder(const std::filesystem::path& finalPath);
  ~RunFolder();  // a run that was not committed leaves nothing behind, unless kept
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& finalPath() const { return final_; }
  // Renames the working folder to its final name, never replacing what appeared there
  // meanwhile. Throws RunError, and then keeps the working folder.
  void commit();
  // A failed run keeps its working folder (for its log) instead of removing it.
  void keepOnFailure() { keep_ = true; }

private:
  void unlock();

  std::filesystem::path final_;
  std::filesystem::path work_;
  std::unique_ptr<os::FileLock> lock_;
  bool committed_ = false;
  bool keep_ = false;
};

// The working folder of the run whose final folder is `finalPath`: ".NAME.incomplete" beside it.
std::filesystem::path workPathFor(const std::filesystem::path& finalPath);

// The working folders in `parent` that runs which did not finish left behind (no process holds
// them; an empty one is one being made), by name. A run unlocks its folder a moment before it
// renames it (commit), and on Linux a new run creates its lock a moment before it takes it: in
// that moment its folder looks left behind too. So a folder counts only if it still looks so
// after each of a few calls of `between` (half a second in all; the tests pass their own).
std::vector<std::filesystem::path> unfinishedRunsIn(const std::filesystem::path& parent,
                                                    const std::function<void()>& between);
std::vector<std::filesystem::path> unfinishedRunsIn(const std::filesystem::path& parent);

// Removes a folder and everything in it, as far as it can. Not std::filesystem::remove_all:
// mingw's libstdc++ 12 loops in it for ever on an entry that vanishes meanwhile, as a removed
// file does when the last process that held it open lets go.
void removeTree(const std::filesystem::path& dir);

// The current directory for a scope: the library writes its log into the run's folder. The
// previous one is restored however the scope ends.
class DirectoryScope {
public:
  explicit DirectoryScope(const std::filesystem::path& into) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(into);
  }
  ~DirectoryScope() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  DirectoryScope(const DirectoryScope&) = delete;
  DirectoryScope& operator=(const DirectoryScope&) = delete;

private:
  std::filesystem::path previous_;
};

// The folder of a new run, with a note on `err` for each folder beside it that a run which did
// not finish left behind. Throws RunError.
std::unique_ptr<RunFolder> openRunFolder(const std::filesystem::path& target, std::ostream& err);
// Notes on `err` the folders beside `folder` that runs which did not finish left behind.
void noteUnfinishedRunsBeside(const RunFolder& folder, std::ostream& err);

// A new folder name under `parent`: "<parent>/<stem>-YYYYmmdd-HHMMSS", with "-2", "-3", ...
// when a folder of that name (finished or not) exists already. `stem` is UTF-8 text.
std::filesystem::path newRunPath(const std::filesystem::path& parent, const std::string& stem);

}  // namespace sim
