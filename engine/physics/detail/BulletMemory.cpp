/*
 * Serves requests from a free list per size class and, when that is empty, from the unused end of
 * the class's newest slab. Blocks carry no header, so Free finds a block's class by looking its
 * address up in the sorted slab list, and passes what no slab holds to the C heap. One lock guards
 * the shared state; requests above LARGEST skip it when allocated but take it when freed.
 */
#include "engine/physics/detail/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/AsanPoison.h"

namespace engine::detail::BulletMemory {

namespace {

// Classes of 32-byte steps up to 1 KiB (Bullet's proxies, tree nodes, shapes, bodies), then
// powers of two up to LARGEST (the arrays it grows).
constexpr std::size_t STEP = 32;
constexpr std::size_t STEPPED = 1024 / STEP;
constexpr std::size_t CLASSES = STEPPED + 6;  // 2, 4, 8, 16, 32, 64 KiB
static_assert((std::size_t{1024} << (CLASSES - STEPPED)) == LARGEST);
constexpr std::size_t SLAB_BYTES = 16 * 1024;

constexpr std::size_t ClassSize(std::size_t c) {
    // Classes 0 to 31 give 32 to 1024 bytes, class 32 gives 2048 and class 37 gives 65536.
    return c < STEPPED ? (c + 1) * STEP : std::size_t{1024} << (c - STEPPED + 1);
}
std::size_t ClassOf(std::size_t size) {
    // Subtracting one keeps exact fits in their class: 32 bytes go to class 0, 33 to class 1. Zero
    // is handled apart because the subtraction would wrap.
    if (size <= 1024) return size == 0 ? 0 : (size - 1) / STEP;
    std::size_t c = STEPPED;
    while (ClassSize(c) < size) ++c;
    return c;
}

// The link lies in the freed block itself, which even the smallest class has room for.
struct FreeBlock {
    FreeBlock* next;
};

struct Class {
    FreeBlock* head = nullptr;
    char* bump = nullptr;  ///< the part of the newest slab not yet handed out
    char* bumpEnd = nullptr;
};

struct Slab {
    char* begin;
    char* end;
    std::size_t cls;
};

struct State {
    std::mutex lock;
    std::array<Class, CLASSES> classes{};
    std::vector<Slab> slabs;  ///< sorted by address
    std::size_t slabBytes = 0;
    std::size_t liveBlocks = 0;

    /// The slab that holds `p`, or null (a block of the C heap).
    const Slab* SlabOf(const void* p) const {
        const char* at = static_cast<const char*>(p);
        // Finds the first slab that begins after the address; only the one before it can hold the
        // block.
        auto it = std::upper_bound(slabs.begin(), slabs.end(), at, [](const char* a, const Slab& s) {
            return std::less<const char*>()(a, s.begin);
        });
        if (it == slabs.begin()) return nullptr;
        --it;
        return std::less<const char*>()(at, it->end) ? &*it : nullptr;
    }

    bool AddSlab(std::size_t c) {
        const std::size_t block = ClassSize(c);
        // At least four blocks per slab, so the 64 KiB class takes 256 KiB at a time.
        const std::size_t bytes = std::max(SLAB_BYTES, 4 * block);
        // Making room before malloc means the insert below cannot fail to grow the list and lose
        // the new slab.
        if (slabs.size() == slabs.capacity()) slabs.reserve(std::max<std::size_t>(64, 2 * slabs.size()));
        auto* mem = static_cast<char*>(std::malloc(bytes));
        if (!mem) return false;
        const Slab slab{mem, mem + bytes, c};
        slabs.insert(std::upper_bound(slabs.begin(), slabs.end(), slab,
                                      [](const Slab& a, const Slab& b) {
                                          return std::less<const char*>()(a.begin, b.begin);
                                      }),
                     slab);
        slabBytes += bytes;
        classes[c].bump = mem;
        classes[c].bumpEnd = mem + bytes;
        GR_POISON(mem, bytes);
        return true;
    }
};

// Never destroyed: Bullet objects that outlive every other static (and free their memory in
// the process's teardown) still find it, and the slabs stay reachable to leak checkers.
State& S() {
    static State* state = new State;
    return *state;
}

void* AllocateHook(std::size_t size) { return Allocate(size); }
void FreeHook(void* block) { Free(block); }

[[maybe_unused]] const bool installedAtStart = (Install(), true);

}  // namespace

void Install() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(AllocateHook, FreeHook); });
}

void* Allocate(std::size_t size) {
    if (size > LARGEST) {
        void* p = std::malloc(size);
        if (p) std::memset(p, 0, size);
        return p;
    }
    State& s = S();
    const std::size_t c = ClassOf(size);
    const std::size_t block = ClassSize(c);
    void* p = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Class& k = s.classes[c];
        if (FreeBlock* b = k.head) {
            // Free poisoned the whole block, so it must be unpoisoned before its link is read.
            GR_UNPOISON(b, block);
            k.head = b->next;
            p = b;
        } else {
            // A tail too short for a block is given up when a new slab replaces it: 96-byte blocks
            // leave 64 of 16384 bytes.
            if (static_cast<std::size_t>(k.bumpEnd - k.bump) < block && !s.AddSlab(c)) return nullptr;
            p = k.bump;
            k.bump += block;
            GR_UNPOISON(p, block);
        }
        ++s.liveBlocks;
    }
    // Reused blocks still hold old contents. Clearing can wait until the lock is released, as the
    // block already belongs to this caller.
    std::memset(p, 0, size);
    return p;
}

void Free(void* block) noexcept {
    if (!block) return;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    const Slab* slab = s.SlabOf(block);
    if (!slab) {
        std::free(block);
        return;
    }
    Class& k = s.classes[slab->cls];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = k.head;
    k.head = b;
    --s.liveBlocks;
    // Poisoning comes last, after the link has been written into the block.
    GR_POISON(b, ClassSize(slab->cls));
}

Usage CurrentUsage() {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return {s.slabBytes, s.liveBlocks};
}

}  // namespace engine::detail::BulletMemory
