// `new` and `delete` of the plain native simulator, on its store of small blocks (SmallBlocks.h).
// Sanitizer builds and the web build keep the library's own, so their checks see every block.
// The aligned forms stay the library's (they pair with each other through aligned_alloc/free).
#include <new>

#include "SmallBlocks.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(leak_sanitizer)
#define GR_SIM_LIBRARY_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__EMSCRIPTEN__)
#define GR_SIM_LIBRARY_NEW 1
#endif

#ifndef GR_SIM_LIBRARY_NEW
namespace {

void* NewBlock(std::size_t size) {
    for (;;) {
        if (void* block = small_blocks::Allocate(size)) return block;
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
void operator delete(void* block) noexcept { small_blocks::Release(block); }
void operator delete[](void* block) noexcept { small_blocks::Release(block); }
void operator delete(void* block, std::size_t) noexcept { small_blocks::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { small_blocks::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { small_blocks::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { small_blocks::Release(block); }
#endif
