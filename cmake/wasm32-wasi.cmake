# Build for WebAssembly with Debian's clang 19 and its wasm32-wasi C and C++ libraries
# (wasi-libc, libc++ without threads): one single-threaded module for browsers and node.
# CMake has no platform file for WASI; "Generic" with the target's own suffix serves.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(PITCHCRAFT_WASM ON)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)

# The compiler checks link a program: a command module with main, as every test program is.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Test programs of this build run in node's WASI with the current directory preopened (node is
# needed for the tests only, not for the pages).
find_program(PITCHCRAFT_NODE node)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wasm/run_wasi.mjs)
