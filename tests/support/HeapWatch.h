#pragma once

#include <cstddef>
#include <limits>

namespace test_support {

/// Watches the heap through operator new while it lives (one at a time, on one thread): the
/// most bytes held at once beyond what was held when it began, and optionally a budget past
/// which operator new throws std::bad_alloc, as it would on a machine that has run out.
class HeapWatch {
public:
    explicit HeapWatch(std::size_t budget = std::numeric_limits<std::size_t>::max());
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    /// The most bytes held at once since the watch began, beyond what was held then.
    std::size_t PeakBytes() const;
};

}  // namespace test_support
