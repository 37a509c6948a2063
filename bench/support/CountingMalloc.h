// Counts the C allocator's calls as well (malloc, calloc, realloc) — what a library such as
// Bullet allocates without operator new — by wrapping glibc's own entry points. Include it from
// exactly one file of the program.
#pragma once

#include <atomic>
#include <cstddef>

namespace bench_support {
/// Every malloc, calloc and realloc of the program so far.
inline std::atomic<long> mallocs{0};
}  // namespace bench_support

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    bench_support::mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    bench_support::mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
    bench_support::mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
}
