// The word of rerun's watched child on where it is, for the watching rerun: a fixed line at the
// start of a file, rewritten before every step ("S0000000042": in step 42; "L": loading the
// library, "U": after the last step), then the run's working folder. A crash leaves the step it
// came in, a stop the folder to remove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sim {

// The child's side: the file, written as it goes.
class StepProgressFile {
public:
  // Throws RunError when the file cannot be written.
  explicit StepProgressFile(const std::string& path);
  ~StepProgressFile();
  StepProgressFile(const StepProgressFile&) = delete;
  StepProgressFile& operator=(const StepProgressFile&) = delete;

  void at(char phase, uint32_t step);
  void folder(const std::filesystem::path& work);

private:
  std::FILE* file_;
};

// The watcher's side: what the file says.
struct StepProgress {
  char phase = 'L';
  uint32_t step = 0;
  std::string workFolder;  // "" until the child has named it
};
StepProgress readStepProgress(const std::string& fileText);

}  // namespace sim
