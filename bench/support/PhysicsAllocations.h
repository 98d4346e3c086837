#pragma once

#include <cstdint>

namespace bench_support {

/// Kept for the benchmarks' mains, which call it before anything reaches the physics library:
/// there is nothing to install any more. The physics library allocates through the engine's
/// block pool (engine/physics/PhysicsMemory.h), which takes its slabs and its large blocks with
/// operator new, so the allocation counter sees each time the physics library reaches the heap,
/// in every build; a block the pool hands out again is not a heap allocation.
void CountPhysicsAllocations();

/// Heap allocations made so far, the physics library's included.
std::uint64_t AllocationsWithPhysics();

}  // namespace bench_support
