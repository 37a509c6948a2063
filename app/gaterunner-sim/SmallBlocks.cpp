#include "SmallBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace small_blocks {
namespace {

constexpr std::size_t GRAIN = 16;                      // block sizes are multiples of this
constexpr std::size_t CLASSES = MAX_SIZE / GRAIN;      // class c: blocks of (c + 1) * GRAIN bytes
constexpr std::size_t CHUNK = std::size_t(64) << 10;   // fresh memory is taken a chunk at a time
constexpr std::size_t RANGE = std::size_t(1) << 30;    // address space reserved; touched as used
constexpr std::size_t CHUNKS = RANGE / CHUNK;

// Constant-initialised: `new` runs before any constructor of ours (in the C++ library's own
// start-up), so nothing here may wait for one.
struct Store {
    std::atomic<char*> base{nullptr};
    std::atomic<bool> unavailable{false};
    std::atomic<std::size_t> chunksUsed{0};
    // The class of each chunk handed out, written before its first block leaves the thread
    // that took it.
    unsigned char chunkClass[CHUNKS] = {};
};
constinit Store g_store;

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadLists {
    FreeBlock* free[CLASSES];
    char* fresh[CLASSES];  // the rest of the class's current chunk
    char* freshEnd[CLASSES];
};
constinit thread_local ThreadLists t_lists{};

char* Base() {
    char* base = g_store.base.load(std::memory_order_acquire);
    if (base || g_store.unavailable.load(std::memory_order_relaxed)) return base;
    void* range = mmap(nullptr, RANGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        g_store.unavailable.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    char* expected = nullptr;
    if (!g_store.base.compare_exchange_strong(expected, static_cast<char*>(range), std::memory_order_acq_rel)) {
        munmap(range, RANGE);  // another thread reserved it first
        return expected;
    }
    return static_cast<char*>(range);
}

// A new chunk for class `c` of this thread; false once the range is used up.
bool TakeChunk(ThreadLists& t, std::size_t c) {
    char* base = Base();
    if (!base) return false;
    const std::size_t i = g_store.chunksUsed.fetch_add(1, std::memory_order_relaxed);
    if (i >= CHUNKS) {
        g_store.chunksUsed.store(CHUNKS, std::memory_order_relaxed);  // no creeping towards overflow
        return false;
    }
    g_store.chunkClass[i] = static_cast<unsigned char>(c);
    t.fresh[c] = base + i * CHUNK;
    t.freshEnd[c] = t.fresh[c] + CHUNK;
    return true;
}

// The common cases, inlined into `new` and `delete` below.
[[gnu::always_inline]] inline void* Take(std::size_t size) noexcept {
    if (size > MAX_SIZE) return std::malloc(size);
    const std::size_t c = size == 0 ? 0 : (size - 1) / GRAIN;
    ThreadLists& t = t_lists;
    if (FreeBlock* b = t.free[c]) {
        t.free[c] = b->next;
        return b;
    }
    const std::size_t bytes = (c + 1) * GRAIN;
    if (static_cast<std::size_t>(t.freshEnd[c] - t.fresh[c]) < bytes && !TakeChunk(t, c))
        return std::malloc(bytes);
    void* block = t.fresh[c];
    t.fresh[c] += bytes;
    return block;
}

}  // namespace

void* Allocate(std::size_t size) noexcept {
    return Take(size);
}

bool FromStore(const void* block) noexcept {
    const char* base = g_store.base.load(std::memory_order_relaxed);
    return base && block && reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base) < RANGE;
}

namespace {

[[gnu::always_inline]] inline void Give(void* block) noexcept {
    if (!block) return;
    if (!FromStore(block)) {
        std::free(block);
        return;
    }
    const std::size_t offset = static_cast<std::size_t>(static_cast<char*>(block) - g_store.base.load(std::memory_order_relaxed));
    const std::size_t c = g_store.chunkClass[offset / CHUNK];
    ThreadLists& t = t_lists;
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t.free[c];
    t.free[c] = b;
}

}  // namespace

void Release(void* block) noexcept {
    Give(block);
}

}  // namespace small_blocks

// `new` and `delete` on the store, in the same file so the common case is inlined into them:
// only the simulator's plain native build (GR_SIM_GLOBAL_NEW) defines them; sanitizer builds and
// the web build keep the library's, so their checks see every block. The aligned forms stay the
// library's (they pair with each other through aligned_alloc and free).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(leak_sanitizer)
#define GR_SIM_LIBRARY_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__EMSCRIPTEN__)
#define GR_SIM_LIBRARY_NEW 1
#endif

#if defined(GR_SIM_GLOBAL_NEW) && !defined(GR_SIM_LIBRARY_NEW)
namespace {

void* NewBlock(std::size_t size) {
    for (;;) {
        if (void* block = small_blocks::Take(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* NewBlockOrNull(std::size_t size) noexcept {
    try {
        return NewBlock(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewBlockOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewBlockOrNull(size); }
void operator delete(void* block) noexcept { small_blocks::Give(block); }
void operator delete[](void* block) noexcept { small_blocks::Give(block); }
void operator delete(void* block, std::size_t) noexcept { small_blocks::Give(block); }
void operator delete[](void* block, std::size_t) noexcept { small_blocks::Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { small_blocks::Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { small_blocks::Give(block); }
#endif
