/*
 * Checks that one allocation through each listed C++ or C route raises the count by exactly one.
 * Each case allocates and frees inside its own scope, so the frees must not add to the count.
 */
#include "bench/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

// Kept out of the optimiser's sight, so that no allocation below is elided.
void* volatile g_sink = nullptr;

// Returns its argument, so a call fits between the allocation and its release; the volatile store
// makes the pointer observable.
template <class T>
T* Keep(T* p) {
    g_sink = p;
    return p;
}

// An alignment above the usual default makes new choose the overloads that take std::align_val_t.
struct alignas(64) Wide {
    char bytes[64];
};

TEST(AllocationCounter, EveryWayToTheHeapCountsOnce) {
    struct Case {
        const char* name;
        bool cFunction;
        std::function<void()> allocate;
    };
    const std::vector<Case> cases = {
        {"new", false, [] { delete Keep(new int(1)); }},
        {"new[]", false, [] { delete[] Keep(new int[4]); }},
        {"aligned new", false, [] { delete Keep(new Wide); }},
        {"aligned new[]", false, [] { delete[] Keep(new Wide[2]); }},
        {"nothrow new", false, [] { delete Keep(new (std::nothrow) int(1)); }},
        {"malloc", true, [] { std::free(Keep(std::malloc(16))); }},
        {"calloc", true, [] { std::free(Keep(std::calloc(4, 4))); }},
        {"realloc", true, [] { std::free(Keep(std::realloc(nullptr, 16))); }},
        {"aligned_alloc", true, [] { std::free(Keep(std::aligned_alloc(64, 64))); }},
        {"posix_memalign", true,
         [] {
             void* p = nullptr;
             // ASSERT returns from this lambda alone; the loop then still checks the count.
             ASSERT_EQ(::posix_memalign(&p, 64, 64), 0);
             std::free(Keep(p));
         }},
        {"strdup", true, [] { std::free(Keep(::strdup("text"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cFunction && !bench_support::CountsCAllocations()) continue;
        // Opened after the trace and the case table are built, so their own allocations stay
        // outside the count.
        bench_support::AllocationScope scope;
        c.allocate();
        EXPECT_EQ(scope.Count(), 1u);
    }
}

}  // namespace
