#include "sim/output/run_folder.h"

#include <ctime>
#include <fstream>

#include "sim/os/os.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

fs::path workPathFor(const fs::path& finalPath) {
  fs::path name = ".";
  name += finalPath.filename();
  name += ".incomplete";
  return finalPath.parent_path() / name;
}

}  // namespace

RunFolder::RunFolder(const fs::path& finalPath) {
  std::error_code ec;
  final_ = fs::absolute(finalPath, ec);
  if (ec) throw RunError("cannot use the output folder " + pathText(finalPath) + ": " + ec.message());
  final_ = final_.lexically_normal();
  if (final_.filename().empty()) final_ = final_.parent_path();
  if (fs::exists(fs::symlink_status(final_, ec))) {
    throw RunError("the output folder " + pathText(final_) + " exists already; a previous run is never overwritten");
  }
  work_ = workPathFor(final_);
  if (fs::exists(fs::symlink_status(work_, ec))) {
    throw RunError("the output folder " + pathText(final_) + " is in use by another run (" + pathText(work_) +
                   " exists)");
  }
  fs::create_directories(final_.parent_path(), ec);
  if (ec) throw RunError("cannot create the output folder " + pathText(final_.parent_path()) + ": " + ec.message());
  if (!fs::create_directory(work_, ec) || ec) {
    throw RunError("cannot create the output folder " + pathText(work_) + ": " +
                   (ec ? ec.message() : std::string("it appeared meanwhile")));
  }
  // Created is not yet writable (a read-only file system, an odd ACL): find out now.
  fs::path probe = work_ / ".probe";
  {
    std::ofstream out(probe);
    out << "x";
    out.flush();
    if (!out) {
      fs::remove_all(work_, ec);
      throw RunError("cannot write into the output folder " + pathText(final_.parent_path()));
    }
  }
  fs::remove(probe, ec);
}

RunFolder::~RunFolder() {
  if (committed_ || keep_) return;
  std::error_code ec;
  fs::remove_all(work_, ec);
}

void RunFolder::commit() {
  // A finished run that cannot take its name is kept where it is, as the messages say.
  keep_ = true;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(final_, ec))) {
    throw RunError("the output folder " + pathText(final_) + " appeared while the run was going; the run is left in " +
                   pathText(work_));
  }
  std::string why;
  if (!os::renameFolderNoReplace(work_, final_, why)) {
    throw RunError("cannot rename " + pathText(work_) + " to " + pathText(final_) + ": " + why);
  }
  committed_ = true;
}

fs::path newRunPath(const fs::path& parent, const std::string& stem) {
  std::time_t now = std::time(nullptr);
  std::tm local = os::localTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = stem + "-" + stamp;
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    fs::path candidate = parent / name;
    if (!fs::exists(fs::symlink_status(candidate, ec)) && !fs::exists(fs::symlink_status(workPathFor(candidate), ec))) {
      return candidate;
    }
  }
}

}  // namespace sim
