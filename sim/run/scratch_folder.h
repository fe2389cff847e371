// A folder of its own in the temporary folder, for the files of a watched child (what it prints,
// its word on where it is), removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

class ScratchFolder {
public:
  // "<temp>/<prefix>-<random hex>". Throws RunError when none can be made.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace sim
