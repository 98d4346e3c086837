#pragma once

#include <array>
#include <string>

#include "engine/scene/Runtime.h"
#include "game/flow/SettingsScreen.h"

namespace engine {
class StoredSettings;
}

namespace content {

/// Names and object paths of the settings screen that input scripts, the bot and tests use.
/// The screen is "Settings" on the canvas of the screen that opens it: "Canvas/Settings" in the
/// main menu and the mission, "Dialogs/Settings" in the gameplay scenes.
namespace settings {
inline constexpr const char* kMenuScreen = "Canvas/Settings";
inline constexpr const char* kDialogsScreen = "Dialogs/Settings";
inline constexpr const char* kMissionScreen = "Canvas/Settings";
/// The buttons that open it.
inline constexpr const char* kMenuButton = "Canvas/MainPanel/SettingsButton";
inline constexpr const char* kPauseButton = "Dialogs/PauseDialog/Settings";
inline constexpr const char* kMissionPauseButton = "Canvas/PausePanel/SettingsButton";
/// Below the screen.
inline constexpr const char* kGeneralTab = "GeneralTab";
inline constexpr const char* kKeysTab = "KeysTab";
inline constexpr const char* kBack = "Back";
inline constexpr const char* kGeneralPage = "General";
inline constexpr const char* kKeysPage = "Keys";
inline constexpr const char* kMusic = "General/Music";
inline constexpr const char* kEffects = "General/Effects";
inline constexpr const char* kVolume = "General/Volume";
inline constexpr const char* kVolumeText = "General/VolumeValue";
inline constexpr const char* kQualityLow = "General/QualityLow";
inline constexpr const char* kQualityHigh = "General/QualityHigh";
inline constexpr const char* kQualityAuto = "General/QualityAuto";
inline constexpr const char* kFullScreen = "General/FullScreen";
/// A key binding's button: "Keys/" and its stored setting ("Keys/KeyWeld").
inline constexpr const char* kKeyPrefix = "Keys/";

/// `screen` + "/" + `child`.
std::string Path(const char* screen, const char* child);
}  // namespace settings

/// What a key binding does in the window: hold a virtual-input button, or push an axis to -1
/// or +1.
struct KeyAction {
    enum class Kind { Button, Negative, Positive };
    /// The stored setting that holds its key.
    const char* setting;
    /// What the settings screen calls it.
    const char* label;
    Kind kind;
    /// The virtual-input button or axis.
    const char* input;
    int defaultKey;
};

/// Every key binding the window has and the settings screen offers, in the screen's order:
/// WELD and PAINT, the arm's two sticks, the lifter's two sticks.
const std::array<KeyAction, 18>& KeyActions();
/// The key `action` has now.
int BoundKey(engine::StoredSettings& settings, const KeyAction& action);

/// Builds the settings screen, hidden, as the last panel on `canvas` (so it draws over the
/// panel that opens it): a veil over the whole screen, a card with two pages (music, effects,
/// volume, quality, full screen; the key bindings) and BACK. The caller binds a button of its
/// own to the returned screen's Open. The card stands `at` from the screen's middle (a little
/// below it, under the game's title, by default).
game::SettingsScreen& BuildSettingsScreen(engine::Runtime& rt, engine::SceneObject& canvas,
                                          engine::Vec2 at = {0, 0});

}  // namespace content
