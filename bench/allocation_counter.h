// Counts the heap allocations of this program: the global operator new is replaced.
#pragma once

#include <cstdint>

uint64_t allocationsSoFar();
