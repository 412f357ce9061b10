#pragma once
// Counts heap allocations of the whole program (global operator new is replaced).
#include <cstdint>

namespace bench {
uint64_t AllocationCount();
}
