// Replaces the global allocator of a benchmark program with one that counts, so a benchmark can
// report heap allocations per iteration. Include it from exactly one file of the program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {
/// Every operator new of the program so far.
inline std::atomic<long> allocations{0};
}  // namespace bench_support

// GCC cannot see that malloc/free pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
