# Cross build for 32-bit Windows with Debian's mingw-w64.
# PITCHCRAFT_MINGW_THREADS picks the compiler variant: "win32" (no std::thread, no winpthread:
# the one the DLL is built with) or "posix" (std::mutex available: for GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT PITCHCRAFT_MINGW_THREADS)
  set(PITCHCRAFT_MINGW_THREADS win32)
endif()
set(PITCHCRAFT_MINGW_THREADS "${PITCHCRAFT_MINGW_THREADS}" CACHE STRING "mingw thread model: win32 or posix")

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-${PITCHCRAFT_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${PITCHCRAFT_MINGW_THREADS})
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under wine, quietly and in a prefix of the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
