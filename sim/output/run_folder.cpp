/*
 * Builds a run's output in a hidden working folder and gives it the final name by a rename at the
 * end. The RunFolder constructor claims and locks the working folder, the caller fills it, and
 * commit unlocks and renames it; the destructor removes a folder neither committed nor kept. The
 * scan for leftovers judges other runs' folders by the same lock, so the order of create, lock,
 * fill, unlock and rename matters to both sides.
 */
#include "sim/output/run_folder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "sim/os/os.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

const char* const kLockName = ".lock";
const char* const kIncomplete = ".incomplete";

}  // namespace

// "out/run1" gives "out/.run1.incomplete". The path must not end in a separator, as its filename
// would then be empty.
fs::path workPathFor(const fs::path& finalPath) {
  fs::path name = ".";
  name += finalPath.filename();
  name += kIncomplete;
  return finalPath.parent_path() / name;
}

RunFolder::RunFolder(const fs::path& finalPath) {
  std::error_code ec;
  final_ = fs::absolute(finalPath, ec);
  if (ec) throw RunError("cannot use the output folder " + pathText(finalPath) + ": " + ec.message());
  final_ = final_.lexically_normal();
  // "out/run1/" keeps its trailing separator when normalised and so has no filename; its parent
  // path is "out/run1". Without this step the working folder would land inside the final one.
  if (final_.filename().empty()) final_ = final_.parent_path();
  if (fs::exists(fs::symlink_status(final_, ec))) {
    throw RunError("the output folder " + pathText(final_) + " exists already; a previous run is never overwritten");
  }
  work_ = workPathFor(final_);
  if (fs::exists(fs::symlink_status(work_, ec))) {
    if (os::fileLocked(work_ / kLockName)) {
      throw RunError("the output folder " + pathText(final_) + " is in use by another run (" + pathText(work_) +
                     " is being written)");
    }
    throw RunError("the output folder " + pathText(final_) +
                   " was begun by an earlier run that did not finish (it failed or was stopped): its files are in " +
                   pathText(work_) + ". Remove that folder, or choose another output folder");
  }
  fs::create_directories(final_.parent_path(), ec);
  if (ec) throw RunError("cannot create the output folder " + pathText(final_.parent_path()) + ": " + ec.message());
  // An existing folder makes create_directory return false without an error. Going on only when
  // this call made the folder means the clean-up below cannot delete another run's files.
  if (!fs::create_directory(work_, ec) || ec) {
    throw RunError("cannot create the output folder " + pathText(work_) + ": " +
                   (ec ? ec.message() : std::string("it appeared meanwhile")));
  }
  // The lock first, so that the folder holds nothing else before it is locked: a run that looks
  // for folders left behind meanwhile takes an empty one for one being made (unfinishedRunsIn).
  std::string why;
  lock_ = os::FileLock::take(work_ / kLockName, why);
  if (!lock_) {
    // A constructor that throws runs no destructor, so the folder is removed by hand here and
    // after the failed probe.
    removeTree(work_);
    throw RunError("cannot lock the output folder " + pathText(work_) + ": " + why);
  }
  // Created is not yet writable (a read-only file system, an odd ACL): find out now.
  fs::path probe = work_ / ".probe";
  {
    std::ofstream out(probe);
    out << "x";
    // The byte may sit in the stream's buffer until now; flushing brings a write error out before
    // the test.
    out.flush();
    if (!out) {
      unlock();
      removeTree(work_);
      throw RunError("cannot write into the output folder " + pathText(final_.parent_path()));
    }
  }
  fs::remove(probe, ec);
}

RunFolder::~RunFolder() {
  unlock();
  if (committed_ || keep_) return;
  removeTree(work_);
}

void RunFolder::unlock() {
  if (!lock_) return;
  // The lock is let go before its file is deleted, and both happen while work_ still names the
  // folder. A later call, as from the destructor after commit, finds lock_ empty and does nothing.
  lock_.reset();
  std::error_code ec;
  fs::remove(work_ / kLockName, ec);
}

void RunFolder::commit() {
  // A finished run that cannot take its name is kept where it is, as the messages say.
  keep_ = true;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(final_, ec))) {
    throw RunError("the output folder " + pathText(final_) + " appeared while the run was going; the run is left in " +
                   pathText(work_));
  }
  // Windows renames no folder with a file open in it.
  unlock();
  std::string why;
  if (!os::renameFolderNoReplace(work_, final_, why)) {
    throw RunError("cannot rename " + pathText(work_) + " to " + pathText(final_) + ": " + why);
  }
  committed_ = true;
}

namespace {

// A folder that vanishes or cannot be read meanwhile sets the error code and does not count.
bool looksLeftBehind(const fs::path& dir) {
  std::error_code ec;
  // An empty one is being made by a run that has yet to lock it (RunFolder's constructor).
  return fs::is_directory(dir, ec) && !fs::is_empty(dir, ec) && !ec && !os::fileLocked(dir / kLockName);
}

}  // namespace

std::vector<fs::path> unfinishedRunsIn(const fs::path& parent, const std::function<void()>& between) {
  std::vector<fs::path> left;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = pathText(it->path().filename());
    const size_t suffix = std::char_traits<char>::length(kIncomplete);
    // The suffix has 11 characters, so a name needs at least 13: ".a.incomplete" passes,
    // "..incomplete" with nothing between does not.
    const bool working = name.size() > suffix + 1 && name[0] == '.' && name.ends_with(kIncomplete);
    if (working && looksLeftBehind(it->path())) left.push_back(it->path());
  }
  // The list can only shrink here, and an empty one ends the loop at once, so a parent without
  // candidates costs no pause.
  for (int look = 0; look < 5 && !left.empty(); ++look) {
    between();
    std::erase_if(left, [](const fs::path& dir) { return !looksLeftBehind(dir); });
  }
  std::sort(left.begin(), left.end());
  return left;
}

std::vector<fs::path> unfinishedRunsIn(const fs::path& parent) {
  return unfinishedRunsIn(parent, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
}

void removeTree(const fs::path& dir) {
  // Two codes, because the loop stops on `ec`: a file that cannot be removed must not end the walk
  // over the rest.
  std::error_code ec, ignored;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The entry's own type is asked for, so a symbolic link to a folder is removed as a link and
    // its target keeps its contents.
    if (it->symlink_status(ignored).type() == fs::file_type::directory) {
      removeTree(it->path());
    } else {
      fs::remove(it->path(), ignored);
    }
  }
  fs::remove(dir, ignored);
}

fs::path newRunPath(const fs::path& parent, const std::string& stem) {
  std::time_t now = std::time(nullptr);
  std::tm local = os::localTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = stem + "-" + stamp;
  std::error_code ec;
  // A name is passed over if either its final or its working folder exists. Nothing is reserved
  // here; the RunFolder constructor settles it if two runs pick the same name.
  for (int n = 1;; ++n) {
    // From UTF-8: a narrow name would be read in the ANSI code page on Windows.
    fs::path candidate = parent / pathFromText(n == 1 ? base : base + "-" + std::to_string(n));
    if (!fs::exists(fs::symlink_status(candidate, ec)) && !fs::exists(fs::symlink_status(workPathFor(candidate), ec))) {
      return candidate;
    }
  }
}

void noteUnfinishedRunsBeside(const RunFolder& folder, std::ostream& err) {
  for (const fs::path& left : unfinishedRunsIn(folder.finalPath().parent_path())) {
    err << "pitchcraft-sim: note: " << pathText(left)
        << " was left by a run that did not finish (it failed or was stopped); remove it once its files are of no "
           "more use\n";
  }
}

std::unique_ptr<RunFolder> openRunFolder(const fs::path& target, std::ostream& err) {
  auto folder = std::make_unique<RunFolder>(target);
  // This run's own folder is locked by now, so the scan does not report it.
  noteUnfinishedRunsBeside(*folder, err);
  return folder;
}

}  // namespace sim
