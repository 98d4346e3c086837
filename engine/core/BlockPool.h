#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {

/// Memory for what comes and goes while the game plays: the physics library's objects, the
/// physics world's records, timed routines. Freed blocks are kept in free lists by size and
/// handed out again, so that a part hooked and released, a contact begun and ended or a routine
/// started and finished reuses memory instead of going to the heap. A size class takes a new
/// slab from the heap when its free blocks run low (in practice while a scene is built), so the
/// heap is reached again only at a new high-water mark; slabs are never given back. Requests
/// larger than the largest class go to the heap on their own. Slabs and large blocks come from
/// operator new. Thread-safe. Under the address sanitizer every block is its own heap block, so
/// that the sanitizer still sees each one.
void* BlockAllocate(std::size_t size, std::size_t alignment = 16);
/// Returns a block from BlockAllocate (null is ignored).
void BlockFree(void* block) noexcept;
/// Makes room ahead: at least `count` blocks of `size` bytes can be handed out after this
/// without reaching the heap. For a scene's load, from what the scene holds, so that what its
/// play brings in first (a part shown, a car brought in) finds its blocks there. Sizes past the
/// largest class are left alone.
void BlockReserve(std::size_t size, std::size_t count);

/// What the pool holds, for tests and benchmarks.
struct BlockPoolStats {
    std::size_t slabBytes = 0;    // taken from the heap in slabs, never given back
    std::size_t freeBlocks = 0;   // blocks in the free lists
    std::size_t largeBlocks = 0;  // live blocks larger than the largest class
    std::uint64_t heapCalls = 0;  // slabs and large blocks taken from the heap so far
};
BlockPoolStats GetBlockPoolStats();
/// False under the address sanitizer, where each block goes to the heap on its own.
bool BlockPoolReusesBlocks();

}  // namespace engine
