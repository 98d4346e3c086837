/*
 * The count is the process-wide one, so allocations from every thread are included.
 */
#include "bench/support/PhysicsAllocations.h"

#include "bench/support/AllocationCounter.h"

namespace bench_support {

void CountPhysicsAllocations() {}

std::uint64_t AllocationsWithPhysics() {
    return AllocationCount();
}

}  // namespace bench_support
