#include "engine/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

namespace engine::physics_detail {
namespace {

void* LibraryAllocate(std::size_t size, int alignment) {
    return PoolAllocate(size, alignment < 16 ? 16 : static_cast<std::size_t>(alignment));
}
void LibraryFree(void* p) {
    PoolFree(p);
}

// Before main, so that the physics library never allocates by another way. PhysicsWorld.cpp
// refers to the flag, which keeps this file in every program that has a physics world.
[[maybe_unused]] const bool g_installed = [] {
    btAlignedAllocSetCustomAligned(LibraryAllocate, LibraryFree);
    return true;
}();

}  // namespace

bool LibraryUsesPool() {
    return g_installed;
}

}  // namespace engine::physics_detail
