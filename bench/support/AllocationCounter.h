#pragma once

#include <cstdint>

namespace bench_support {

/// Heap allocations made by this process so far (counted by the replaced operator new that
/// links in with this library).
std::uint64_t AllocationCount();

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - start_; }

private:
    std::uint64_t start_;
};

}  // namespace bench_support
