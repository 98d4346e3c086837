/*
 * Keeps key names in the order they were added and raises version_ on each Clear or Add.
 */
#include "engine/input/KeyLegend.h"

namespace engine {

void KeyLegend::Clear() {
    entries_.clear();
    ++version_;
}

void KeyLegend::Add(std::string_view input, Way way, std::string_view keyName) {
    entries_.push_back({std::string(input), way, std::string(keyName)});
    ++version_;
}

std::string_view KeyLegend::Key(std::string_view input, Way way, int nth) const {
    for (const Entry& e : entries_) {
        if (e.way != way || e.input != input) continue;
        // Counts down over matches only, so a negative nth finds nothing.
        if (nth-- == 0) return e.key;
    }
    return {};
}

}  // namespace engine
