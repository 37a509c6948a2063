#include "engine/core/BlockPool.h"

#include <array>
#include <cstdlib>

#include "engine/core/AsanPoison.h"

namespace engine {

namespace {

constexpr std::size_t GRANULE = 64;
constexpr std::size_t CLASSES = BlockPool::LARGEST / GRANULE;

// A free block holds the link to the next free block of its class.
struct FreeBlock {
    FreeBlock* next;
};

// Set once the thread's lists are gone: blocks freed later in the thread's (or the program's)
// teardown, by objects destroyed after them, go straight back to the heap.
thread_local bool t_listsGone = false;

// Blocks each class up to PREFILLED_SIZE starts with, so the first routines of a new kind (the
// first coin's counter animation, say) take them instead of reaching the heap mid-race.
constexpr std::size_t PREFILLED_SIZE = 512;
constexpr int PREFILLED_BLOCKS = 16;

struct Lists {
    std::array<FreeBlock*, CLASSES> heads{};
    Lists() {
        for (std::size_t c = 0; (c + 1) * GRANULE <= PREFILLED_SIZE; ++c)
            for (int n = 0; n < PREFILLED_BLOCKS; ++n) {
                auto* b = static_cast<FreeBlock*>(::operator new((c + 1) * GRANULE));
                b->next = heads[c];
                heads[c] = b;
                GR_POISON(b, (c + 1) * GRANULE);
            }
    }
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;
    ~Lists() {
        for (std::size_t c = 0; c < CLASSES; ++c)
            while (FreeBlock* b = heads[c]) {
                GR_UNPOISON(b, (c + 1) * GRANULE);
                heads[c] = b->next;
                ::operator delete(b);
            }
        t_listsGone = true;
    }
};

Lists* ThreadLists() {
    if (t_listsGone) return nullptr;
    thread_local Lists lists;
    return &lists;
}

std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / GRANULE;
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (size > LARGEST) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    Lists* lists = ThreadLists();
    if (!lists) return ::operator new((c + 1) * GRANULE);
    FreeBlock*& head = lists->heads[c];
    if (FreeBlock* b = head) {
        GR_UNPOISON(b, (c + 1) * GRANULE);
        head = b->next;
        return b;
    }
    // A fresh block is as large as its class, so any request of the class can reuse it.
    return ::operator new((c + 1) * GRANULE);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > LARGEST) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    Lists* lists = ThreadLists();
    if (!lists) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = lists->heads[c];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = head;
    head = b;
    GR_POISON(b, (c + 1) * GRANULE);
}

}  // namespace engine
