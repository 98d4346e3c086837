#pragma once

#include <cstddef>

#include "engine/core/BlockPool.h"

namespace engine::physics_detail {

// The physics library and the physics world allocate from the engine's block pool
// (engine/core/BlockPool.h); PhysicsMemory.cpp installs it as the library's allocator before
// main.
inline void* PoolAllocate(std::size_t size, std::size_t alignment = 16) {
    return BlockAllocate(size, alignment);
}
inline void PoolFree(void* block) noexcept {
    BlockFree(block);
}

/// True once the pool is the physics library's allocator (from before main).
bool LibraryUsesPool();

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
