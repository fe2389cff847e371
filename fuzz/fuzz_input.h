// Plays one fuzz input through the library; shared by the fuzzer and the regression tests.
//
// Input: one mode byte, the 1072 bytes of the record (missing bytes are zero), then actions.
// Mode bit 0 set: the host keeps its contract, and the library's invariants are checked after
// every step (a broken one aborts with a message). Otherwise anything goes.
#pragma once

#include <cstddef>
#include <cstdint>

void runFuzzInput(const uint8_t* data, size_t size);
