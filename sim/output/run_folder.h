// A run's output folder. Files are written into a hidden sibling, ".NAME.incomplete", which is
// renamed to NAME only once the run is complete: a folder under its final name is always a
// finished run, and a previous run's folder is never written into.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

class RunFolder {
public:
  // Creates the working folder for `finalPath`. Throws RunError when `finalPath` exists, or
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
  std::filesystem::path final_;
  std::filesystem::path work_;
  bool committed_ = false;
  bool keep_ = false;
};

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

// A new folder name under `parent`: "<parent>/<stem>-YYYYmmdd-HHMMSS", with "-2", "-3", ...
// when a folder of that name (finished or not) exists already.
std::filesystem::path newRunPath(const std::filesystem::path& parent, const std::string& stem);

}  // namespace sim
