/*
 * Escapes control bytes as hex and copies all others, including UTF-8 bytes from 0x80 up.
 */
#include "engine/core/Printable.h"

namespace engine {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (!NeedsEscape(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        // High digit first: 0x1b gives '1', then 'b'.
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
    return out;
}

}  // namespace engine
