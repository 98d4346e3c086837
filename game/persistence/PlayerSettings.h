#pragma once

#include <string_view>

namespace engine {
class StoredSettings;
}

/// The player's own settings kept in the stored settings, beside the flags of the screens: what
/// the settings screen writes and the window reads. (Music and effects are the save file's.)
/// Each reader gives the default for a value never written, and for a stored value out of its
/// range the default too, with one error line.
namespace game::PlayerSettings {

/// Sound volume in percent, 0 to 100; 100 by default.
inline constexpr std::string_view kVolume = "SettingsVolume";
inline constexpr int kDefaultVolume = 100;
/// How much the window spends on the 3D view: a Quality value; Auto by default.
inline constexpr std::string_view kQuality = "SettingsQuality";
/// 1 plays full screen, 0 in a window; 0 by default.
inline constexpr std::string_view kFullScreen = "SettingsFullScreen";
/// Key bindings are stored under this prefix and the action's name ("KeyWeld"), each the code
/// of its key (engine::keys).
inline constexpr std::string_view kKeyPrefix = "Key";

enum class Quality { Low = 0, High = 1, Auto = 2 };

int Volume(engine::StoredSettings& settings);
Quality GetQuality(engine::StoredSettings& settings);
bool FullScreen(engine::StoredSettings& settings);
/// The key bound under `setting` ("KeyWeld"): a key a binding may hold, else `defaultKey`.
int Key(engine::StoredSettings& settings, std::string_view setting, int defaultKey);

}  // namespace game::PlayerSettings
