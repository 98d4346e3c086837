#pragma once

#include <cstdint>

namespace bench_support {

/// Heap allocations made by this process so far, counted by the replaced operator new (every
/// form, aligned included) and C allocation functions (malloc, calloc, realloc, the aligned
/// ones) that link in with this library; a realloc counts as one.
std::uint64_t AllocationCount();
/// The allocations made by the calling thread so far. A frame's own work runs on the thread
/// that runs the frame; the ad network's worker and the file writer allocate on theirs at
/// times the system's scheduling decides, which a count of the whole process would mix in.
std::uint64_t ThreadAllocationCount();
/// False under the sanitizers, whose runtime owns the C allocation functions: then only
/// operator new is counted.
bool CountsCAllocations();

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - start_; }

private:
    std::uint64_t start_;
};

}  // namespace bench_support
