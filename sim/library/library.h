// The library loaded by path, as a game script loads it, with its exports resolved by name.
#pragma once

#include <string>

#include "host/driver.h"
#include "sim/os/os.h"

namespace sim {

class Library {
public:
  // Loads the shared library at `path`. Throws RunError naming the path and the reason: no
  // such file, a library built for another architecture (a Windows DLL on Linux, a Linux
  // library on Windows, another word size or processor), or what the loader says.
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The exports that a match in `mode` needs, or a RunError naming the first one missing. Their
  // context is this Library, which outlives them.
  pitchhost::EngineApi exports(pitchhost::DriveMode mode) const;
  // Whether the library exports `name` at all.
  bool has(const char* name) const;
  // Unloading runs the library's unload code; not done while a worker might still run.
  void keepLoaded() { keep_ = true; }
  const std::string& path() const { return path_; }

private:
  void* symbol(const char* name) const;

  std::string path_;
  void* handle_ = nullptr;
  mutable pitchhost::LibraryExports table_;  // every export found, filled by exports()
  bool keep_ = false;
};

// What kind of binary a file is, from its first bytes.
os::BinaryKind binaryKindOf(const std::filesystem::path& file);

// Why a file cannot be a library for this program, read from its first bytes, or "" when it
// looks like one.
std::string architectureProblem(const std::string& path);

// Throws RunError naming `path` and the reason when it is no file, a folder, or a file that
// architectureProblem rejects. Paths are UTF-8 text.
void checkLibraryFile(const std::string& path);

// The library that sits beside this program (os::kLibraryFileName).
std::string defaultLibraryPath();

}  // namespace sim
