// Counts heap allocations of a benchmark program: the program's global operator new is replaced
// (support/AllocationCounter.cpp is linked into every benchmark) and counts every call.
#pragma once

#include <cstddef>

namespace bench {

/// Allocations made through operator new since the program started.
long allocationCount();

/// Runs `hook` on each allocation while set (nullptr to stop). It runs inside operator new: an
/// allocation made by the hook itself is counted but does not call it again.
void setAllocationHook(void (*hook)());

}  // namespace bench
