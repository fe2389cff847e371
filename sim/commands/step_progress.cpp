/*
 * Keeps the child's word in a file of fixed layout, the step's line at byte 0 and the folder's
 * from byte 12, so that each is rewritten in place without disturbing the other; readStepProgress
 * takes them apart by the same positions.
 */
#include "sim/commands/step_progress.h"

#include <cstdlib>

#include "sim/os/os.h"

namespace sim {

namespace {

// One phase letter, ten digits and the newline; ten digits are enough for the largest uint32_t,
// 4294967295.
constexpr size_t kLineBytes = 12;

}  // namespace

StepProgressFile::StepProgressFile(const std::string& path) : file_(os::openFileForWriting(pathFromText(path))) {
  if (!file_) throw RunError("cannot write " + path);
  at('L', 0);
}

StepProgressFile::~StepProgressFile() { std::fclose(file_); }

void StepProgressFile::at(char phase, uint32_t step) {
  char line[kLineBytes + 1];
  std::snprintf(line, sizeof line, "%c%010u\n", phase, step);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(line, 1, kLineBytes, file_);
  // Without the flush the line could still sit in stdio's buffer when the library crashes, and be
  // lost.
  std::fflush(file_);
}

void StepProgressFile::folder(const std::filesystem::path& work) {
  const std::string text = pathText(work) + "\n";
  std::fseek(file_, static_cast<long>(kLineBytes), SEEK_SET);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

StepProgress readStepProgress(const std::string& text) {
  StepProgress p;
  if (!text.empty()) p.phase = text[0];
  if (text.size() >= kLineBytes) p.step = static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 10));
  const size_t end = text.find('\n', kLineBytes);
  if (end != std::string::npos) p.workFolder = text.substr(kLineBytes, end - kLineBytes);
  return p;
}

}  // namespace sim
