/*
 * Turns key codes into display names and decides from them which keys can be bound. Name finds
 * letters, digits and function keys by their offset into three arrays and searches kNamed for the
 * rest. Bindable builds on Name, so adding an entry to kNamed also makes that key bindable.
 */
#include "engine/input/KeyCodes.h"

#include <array>

namespace engine::keys {
namespace {

struct Named {
    int code;
    std::string_view name;
};

// Every key a binding may take, and Escape. The system keys (the desktop's own) are left out.
constexpr std::array kNamed = {
    Named{kReturn, "RETURN"},
    Named{kEscape, "ESCAPE"},
    Named{kBackspace, "BACKSPACE"},
    Named{kTab, "TAB"},
    Named{kSpace, "SPACE"},
    Named{45, "-"},
    Named{46, "="},
    Named{47, "["},
    Named{48, "]"},
    Named{49, "\\"},
    Named{51, ";"},
    Named{52, "'"},
    Named{53, "`"},
    Named{54, ","},
    Named{55, "."},
    Named{56, "/"},
    Named{57, "CAPS LOCK"},
    Named{73, "INSERT"},
    Named{74, "HOME"},
    Named{75, "PAGE UP"},
    Named{76, "DELETE"},
    Named{77, "END"},
    Named{78, "PAGE DOWN"},
    Named{kRight, "RIGHT"},
    Named{kLeft, "LEFT"},
    Named{kDown, "DOWN"},
    Named{kUp, "UP"},
    Named{84, "KEYPAD /"},
    Named{85, "KEYPAD *"},
    Named{86, "KEYPAD -"},
    Named{87, "KEYPAD +"},
    Named{kKeypadEnter, "KEYPAD ENTER"},
    Named{89, "KEYPAD 1"},
    Named{90, "KEYPAD 2"},
    Named{91, "KEYPAD 3"},
    Named{92, "KEYPAD 4"},
    Named{93, "KEYPAD 5"},
    Named{94, "KEYPAD 6"},
    Named{95, "KEYPAD 7"},
    Named{96, "KEYPAD 8"},
    Named{97, "KEYPAD 9"},
    Named{98, "KEYPAD 0"},
    Named{99, "KEYPAD ."},
    Named{kLeftCtrl, "LEFT CTRL"},
    Named{225, "LEFT SHIFT"},
    Named{226, "LEFT ALT"},
    Named{228, "RIGHT CTRL"},
    Named{229, "RIGHT SHIFT"},
    Named{230, "RIGHT ALT"},
};

constexpr std::array<std::string_view, 26> kLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
// In code order, where 0 follows 9: code 39 gives index 39 - 30 = 9, the last entry.
constexpr std::array<std::string_view, 10> kDigits = {"1", "2", "3", "4", "5",
                                                      "6", "7", "8", "9", "0"};
constexpr std::array<std::string_view, 12> kFunctions = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

// The names are views of string literals, so they stay valid for the whole run.
std::string_view Name(int code) {
    // Code 7 gives index 7 - 4 = 3, "D". The range checks here and below keep each index inside
    // its array.
    if (code >= kA && code <= kZ) return kLetters[static_cast<std::size_t>(code - kA)];
    if (code >= k1 && code <= k0) return kDigits[static_cast<std::size_t>(code - k1)];
    if (code >= kF1 && code <= kF12) return kFunctions[static_cast<std::size_t>(code - kF1)];
    for (const Named& n : kNamed) {
        if (n.code == code) return n.name;
    }
    // Reached by codes outside the ranges and the table, such as 50 or 70, and by negative ones.
    return {};
}

bool Bindable(int code) {
    // Escape has an entry in kNamed, so the name test alone would let it through.
    return code != kEscape && !Name(code).empty();
}

}  // namespace engine::keys
