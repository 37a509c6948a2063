// Private to engine/physics: the memory Bullet allocates through its allocator hook. Blocks come
// from size classes carved out of larger slabs; a freed block waits on its class's free list
// and the next request of that class takes it, so a world whose objects leave and join again
// (pooled bullets) stops reaching the heap once warm. Slabs are kept for the rest of the
// process: the memory held is the most Bullet ever had live at once, per class. Requests above
// the largest class, and blocks Bullet took before the hook was set, go to and from the C heap.
// Hand-outs are last in, first out, with no dependence on addresses or time: deterministic.
// Safe to use from several threads (one lock).
#pragma once

#include <cstddef>

namespace engine::detail::BulletMemory {

/// Routes Bullet's allocations here (idempotent). Done before main and by every world.
void Install();

/// Bullet's allocator hook: a block of at least `size` bytes, zeroed as Bullet's own allocator
/// zeroes it, aligned for any type. nullptr when the heap is out of memory.
void* Allocate(std::size_t size);
/// Bullet's free hook: any block of Allocate, or of the C heap (null is ignored).
void Free(void* block) noexcept;

/// Requests of this size or less are served from the size classes.
inline constexpr std::size_t LARGEST = 64 * 1024;

struct Usage {
    std::size_t slabBytes = 0;   ///< memory held in slabs
    std::size_t liveBlocks = 0;  ///< blocks of the classes handed out and not yet freed
};
Usage CurrentUsage();

}  // namespace engine::detail::BulletMemory
