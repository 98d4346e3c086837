#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What the player's keys do, as the window's key map binds them now: for each virtual-input
/// button, or axis pushed one way, the names of its keys in the key map's order. The window's
/// key map writes it whenever its bindings change; a run with no window has no keys and leaves
/// it empty. Screens that explain the controls read it, so they show what the keys do now.
class KeyLegend {
public:
    enum class Way { Button, Negative, Positive };

    void Clear();
    /// One more key for `input` pushed `way`.
    void Add(std::string_view input, Way way, std::string_view keyName);
    /// The name of the `nth` key (0 the first) for `input` pushed `way`, empty for none.
    std::string_view Key(std::string_view input, Way way, int nth = 0) const;
    /// Goes up at each change.
    std::uint64_t Version() const { return version_; }

private:
    struct Entry {
        std::string input;
        Way way;
        std::string key;
    };
    std::vector<Entry> entries_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
