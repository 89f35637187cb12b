#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operators pair malloc with free; GCC cannot see that through inlined callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> allocations{0};
std::atomic<void (*)()> allocationHook{nullptr};
thread_local bool inHook = false;
}  // namespace

namespace bench {

long allocationCount() { return allocations.load(std::memory_order_relaxed); }

void setAllocationHook(void (*hook)()) { allocationHook = hook; }

}  // namespace bench

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void (*hook)() = allocationHook.load(std::memory_order_relaxed); hook && !inHook) {
        inHook = true;
        hook();
        inHook = false;
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
