/*
 * Claims a new directory by trying random names until create_directory reports that it made one,
 * and deletes that tree in the destructor.
 */
#include "sim/run/scratch_folder.h"

#include <cstdio>
#include <random>

#include "sim/os/os.h"
#include "sim/output/run_folder.h"

namespace fs = std::filesystem;

namespace sim {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::random_device random;
  const fs::path temp = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%08x%08x", random(), random());
    // False means that a directory of this name already exists: path_ stays empty, and the loop
    // draws another suffix.
    if (fs::create_directory(temp / (prefix + suffix))) path_ = temp / (prefix + suffix);
  }
  if (path_.empty()) throw RunError("cannot make a folder in " + pathText(temp));
}

// Not remove_all: mingw's loops on an entry that vanishes meanwhile.
ScratchFolder::~ScratchFolder() { removeTree(path_); }

}  // namespace sim
