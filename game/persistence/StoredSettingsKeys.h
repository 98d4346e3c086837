#pragma once

#include <array>
#include <string_view>

/// The keys of every integer flag the game keeps in the stored settings. Each screen reads and
/// writes its own keys; a key that was never written reads as 0.
namespace game::StoredSettingsKeys {

/// 1 once the player accepted to rate the game.
inline constexpr std::string_view kRateus = "Rateus";
/// 1 once the player answered the consent panel.
inline constexpr std::string_view kTermsShown = "TermsShown";
/// 1 when the player gave consent, 0 when declined.
inline constexpr std::string_view kUserConsent = "userConsent";
/// The mission number the mission mode writes back on next.
inline constexpr std::string_view kCurrentMission = "CurrentMission";
/// 1 loads the training scene on next in the mission mode, 0 the gameplay scene.
inline constexpr std::string_view kCurrentMode = "CurrentMode";
/// The colour the player painted the car at the paint booth, kept for the later stations, the
/// mission and later starts: red, green and blue, 8 bits each, as 0xRRGGBB.
inline constexpr std::string_view kCarColour = "CarColour";

/// All of the above, for tools that list or reset the stored settings.
inline constexpr std::array<std::string_view, 6> kAll = {
    kRateus, kTermsShown, kUserConsent, kCurrentMission, kCurrentMode, kCarColour};

}  // namespace game::StoredSettingsKeys
