#include "bench/support/PhysicsAllocations.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

#include "bench/support/AllocationCounter.h"

namespace bench_support {
namespace {

std::atomic<std::uint64_t> g_physicsAllocations{0};

void* CountedPhysicsAlloc(std::size_t size) {
    g_physicsAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountedPhysicsFree(void* p) {
    std::free(p);
}

}  // namespace

void CountPhysicsAllocations() {
    btAlignedAllocSetCustom(CountedPhysicsAlloc, CountedPhysicsFree);
}

std::uint64_t AllocationsWithPhysics() {
    // The counter sees the physics library's malloc calls itself, except under the sanitizers.
    return AllocationCount() +
           (CountsCAllocations() ? 0 : g_physicsAllocations.load(std::memory_order_relaxed));
}

}  // namespace bench_support
