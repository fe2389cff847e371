// The WebAssembly module's part of os.h: it has no library to load, no processes and no
// terminal, only the files of its in-memory file system, so only the file functions are here.
#include <cstdio>

#include "sim/os/os.h"

namespace sim::os {

std::FILE* openFileForReading(const std::filesystem::path& file) { return std::fopen(file.c_str(), "rb"); }

std::FILE* openFileForWriting(const std::filesystem::path& file) { return std::fopen(file.c_str(), "wb"); }

}  // namespace sim::os
