#pragma once

#include <string>
#include <string_view>

namespace engine {

/// `text` with its control bytes (below 0x20, and 0x7f) written as \\xNN, so that a name read
/// from a file cannot move the cursor or recolour a terminal when it is printed. Used by the log
/// and by every error line that shows text from outside.
std::string Printable(std::string_view text);

/// Whether Printable would change this byte.
inline bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

}  // namespace engine
