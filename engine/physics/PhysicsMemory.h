#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace engine::physics_detail {

/// Blocks for the physics library and the physics world's own records. Freed blocks are kept in
/// free lists by size and handed out again, so that parts hooked and released, contacts that
/// begin and end and colliders that come and go reuse memory instead of going to the heap. A
/// size class gets a new slab from the heap when its free blocks run low (in practice while a
/// scene is built), so the heap is reached again only at a new high-water mark. Requests larger
/// than the largest class go straight to the heap. Installed as the physics library's allocator
/// before main; thread-safe. Under the address sanitizer every block is its own heap allocation,
/// so that the sanitizer still sees each one.
void* PoolAllocate(std::size_t size, std::size_t alignment = 16);
/// Returns a block from PoolAllocate (null is ignored).
void PoolFree(void* block) noexcept;

/// What the pool holds, for tests and benchmarks.
struct PoolStats {
    std::size_t slabBytes = 0;    // taken from the heap in slabs, never given back
    std::size_t freeBlocks = 0;   // blocks in the free lists
    std::size_t largeBlocks = 0;  // live blocks larger than the largest class
    std::uint64_t heapCalls = 0;  // slabs and large blocks taken from the heap so far
};
PoolStats GetPoolStats();
/// False under the address sanitizer, where each block goes to the heap on its own.
bool PoolReusesBlocks();

/// Standard allocator over the pool, for the physics world's containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(PoolAllocate(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { PoolFree(p); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

/// Gives a record type's `new` and `delete` to the pool.
struct PoolAllocated {
    static void* operator new(std::size_t size) { return PoolAllocate(size); }
    static void operator delete(void* p) noexcept { PoolFree(p); }
};

}  // namespace engine::physics_detail
