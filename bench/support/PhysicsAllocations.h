#pragma once

#include <cstdint>

namespace bench_support {

/// Routes the physics library's own allocator through a counter; a benchmark's main calls it
/// once, before anything reaches the physics library, so that every allocation it makes counts.
void CountPhysicsAllocations();

/// Heap allocations made so far, the physics library's own included, each counted once.
std::uint64_t AllocationsWithPhysics();

}  // namespace bench_support
