#pragma once

#include <string_view>

namespace engine {

/// Keyboard keys by their position on the keyboard, numbered as the USB HID keyboard usage
/// page numbers them (the codes the window's key events carry). Stored key bindings hold these
/// numbers, so a binding means the same key on every keyboard layout.
namespace keys {
inline constexpr int kA = 4;  // kA + n is the n-th letter, to kZ
inline constexpr int kZ = 29;
inline constexpr int k1 = 30;  // k1 .. k9, then k0
inline constexpr int k0 = 39;
inline constexpr int kReturn = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kTab = 43;
inline constexpr int kSpace = 44;
inline constexpr int kF1 = 58;  // kF1 .. kF12
inline constexpr int kF12 = 69;
inline constexpr int kRight = 79;
inline constexpr int kLeft = 80;
inline constexpr int kDown = 81;
inline constexpr int kUp = 82;
inline constexpr int kKeypadEnter = 88;
inline constexpr int kLeftCtrl = 224;

/// The key's name as the settings screen shows it ("SPACE", "A", "LEFT"); empty for a code
/// that names no key the game knows.
std::string_view Name(int code);
/// Whether a key binding may hold `code`: a key with a name, and not Escape, which always
/// goes back.
bool Bindable(int code);
}  // namespace keys

}  // namespace engine
