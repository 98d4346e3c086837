#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Thrown when game code uses content that is missing: an absent reference, an index past the
/// end of an editor list, an empty asset slot. The engine catches it around every hook, routine
/// step and listener, logs one error line and goes on with the frame.
class ContentError : public std::runtime_error {
public:
    explicit ContentError(const std::string& what) : std::runtime_error(what) {}
};

/// Reads element `index` of an editor list, throwing ContentError when it is out of range.
template <class List>
decltype(auto) At(List& list, long long index, const char* what = "list") {
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size()) {
        throw ContentError(std::string(what) + " has no element " + std::to_string(index) +
                           " (size " + std::to_string(list.size()) + ")");
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace engine
