// Recycled memory for small things made and dropped all the time (routine frames and the records
// the scheduler keeps of them): freed blocks wait on a free list of their size class and the next
// request of that class takes one, so once a game is warm these stop reaching the heap. The small
// classes start with a few blocks each (taken at the thread's first use). Blocks go back to the
// heap when the thread ends. Each thread has its own lists; a block must be freed on
// the thread that took it.
#pragma once

#include <cstddef>
#include <new>

namespace engine {

namespace BlockPool {
/// A block of at least `size` bytes, aligned for any type (throws std::bad_alloc).
void* Allocate(std::size_t size);
/// Returns a block from Allocate; `size` must be the size it was asked for.
void Free(void* block, std::size_t size) noexcept;
/// Blocks of this size or less are recycled; larger ones come from and go to the heap.
inline constexpr std::size_t LARGEST = 2048;
}  // namespace BlockPool

/// A standard allocator over the pool (for std::allocate_shared and containers).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
