// The library's version: the CMake project's (src/CMakeLists.txt passes it in), which the load
// banner, a recording's header and the Windows version resources all show.
#pragma once

#include <cstdint>

inline constexpr uint16_t kVersionMajor = PITCHCRAFT_VERSION_MAJOR;
inline constexpr uint16_t kVersionMinor = PITCHCRAFT_VERSION_MINOR;
