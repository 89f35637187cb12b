#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define FORTVALE_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORTVALE_COUNT_MALLOC 0
#endif
#endif
#ifndef FORTVALE_COUNT_MALLOC
#define FORTVALE_COUNT_MALLOC 1
#endif

// The replaced operators pair malloc with free; GCC cannot see that through inlined callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> allAllocations{0};
// Plain thread-locals of the executable: static TLS, so reading them allocates nothing.
thread_local long threadAllocations = 0;
thread_local void (*allocationHook)() = nullptr;
thread_local bool inHook = false;

void count() {
    ++threadAllocations;
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (allocationHook && !inHook) {
        inHook = true;
        allocationHook();
        inHook = false;
    }
}
}  // namespace

namespace bench {

long allocationCount() { return threadAllocations; }

long allocationCountAllThreads() { return allAllocations.load(std::memory_order_relaxed); }

bool countsEveryMalloc() { return FORTVALE_COUNT_MALLOC != 0; }

void setAllocationHook(void (*hook)()) { allocationHook = hook; }

}  // namespace bench

#if FORTVALE_COUNT_MALLOC
// glibc's allocator under its other names; every caller in the process (SDL, libcurl, the C++
// runtime) reaches these definitions first, as the program's own symbols.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count_, std::size_t size) {
    count();
    return __libc_calloc(count_, size);
}
void* realloc(void* pointer, std::size_t size) {
    count();
    return __libc_realloc(pointer, size);
}
}  // extern "C"

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#else
void* operator new(std::size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#endif
// Every form that could meet the plain delete below goes through malloc too: a runtime that
// replaces the others (the sanitizers' does) must not pair its own with this free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
