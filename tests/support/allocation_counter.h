// Counts the heap allocations of the program that links allocation_counter.cpp: it replaces the
// global operator new, in a file of its own, so that no caller sees the replacement inlined.
// AddressSanitizer keeps operator new for itself: there nothing is counted.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

uint64_t allocationsSoFar();
