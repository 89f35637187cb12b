// Counts heap allocations of a program: malloc, calloc and realloc are interposed (this file is
// linked into every benchmark and into the tests that count), so SDL's and the C library's own
// allocations count as well as operator new, which goes through malloc. Under the address
// sanitizer, which owns malloc, only operator new is counted and `countsEveryMalloc()` says so.
#pragma once

#include <cstddef>

namespace bench {

/// Allocations made by the calling thread since it started.
long allocationCount();
/// Allocations made by every thread since the program started.
long allocationCountAllThreads();
/// False when only operator new is counted (sanitizer builds).
bool countsEveryMalloc();

/// Runs `hook` on each allocation of the calling thread while set (nullptr to stop). It runs
/// inside the allocator: an allocation made by the hook itself is counted but does not call it again.
void setAllocationHook(void (*hook)());

}  // namespace bench
