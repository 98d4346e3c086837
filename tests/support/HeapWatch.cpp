/*
 * Replaces global operator new and delete so that the forms defined here pass through Take and
 * Give, which keep a running count of live bytes. A HeapWatch notes that count as its base, then
 * has Take record the peak above it and enforce the budget. The state is global, so a second watch
 * would overwrite the first one's.
 */
#include "tests/support/HeapWatch.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Live bytes are counted whether or not a watch is on, so that frees of memory taken before it
// began balance out.
std::atomic<std::size_t> g_live{0};
std::size_t g_base = 0;
std::size_t g_peak = 0;
std::size_t g_budget = 0;
bool g_watching = false;

void* Take(std::size_t size) {
    // malloc(0) may return null, which callers would take for a failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) return nullptr;
    // The usable size can exceed the request. Give measures the same way, so both sides of the
    // count match.
    const std::size_t bytes = malloc_usable_size(p);
    const std::size_t live = g_live.fetch_add(bytes) + bytes;
    if (g_watching && live - g_base > g_budget) {
        // The bytes were counted before the check, so a refusal takes them off again and leaves
        // the peak alone.
        g_live.fetch_sub(bytes);
        std::free(p);
        return nullptr;
    }
    if (g_watching && live - g_base > g_peak) g_peak = live - g_base;
    return p;
}

void Give(void* p) {
    if (p == nullptr) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

namespace test_support {

HeapWatch::HeapWatch(std::size_t budget) {
    g_base = g_live.load();
    g_peak = 0;
    g_budget = budget;
    g_watching = true;
}

HeapWatch::~HeapWatch() {
    g_watching = false;
}

std::size_t HeapWatch::PeakBytes() const {
    return g_peak;
}

}  // namespace test_support

void* operator new(std::size_t size) {
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void operator delete(void* p) noexcept {
    Give(p);
}
void operator delete[](void* p) noexcept {
    Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Give(p);
}
