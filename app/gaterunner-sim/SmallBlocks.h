// The simulator's store of small blocks: what `new` hands out for up to MAX_SIZE bytes. A run
// builds its scene and templates from many small pieces (names, JSON nodes, components) and
// ends without giving them back (ProcessEnd), so most of the general allocator's work for
// them (splitting fresh memory, merging freed neighbours) buys nothing here.
//
// Blocks come from one reserved range of address space, cut into chunks of one size class
// each; a freed block goes onto its class's free list (one set of lists per thread, so threads
// never share a list) and is handed out again before fresh memory. Larger blocks, and every
// block once the range is used up or could not be reserved, come from malloc; Release tells
// the two apart by address. Every block is aligned as `new` promises (16 bytes).
//
// Only the plain native build of the simulator puts `new` on it (GR_SIM_GLOBAL_NEW); sanitizer
// builds keep their own allocator so their checks see every block.
#pragma once

#include <cstddef>

namespace small_blocks {

/// Blocks up to this size come from the store.
constexpr std::size_t MAX_SIZE = 512;

/// A block of at least `size` bytes (size 0 counts as 1); nullptr only when malloc fails.
void* Allocate(std::size_t size) noexcept;
/// Gives back a block from Allocate (or nullptr, which does nothing).
void Release(void* block) noexcept;
/// Whether `block` lies in the store's range (false for blocks that came from malloc).
bool FromStore(const void* block) noexcept;

}  // namespace small_blocks
