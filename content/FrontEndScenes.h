#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace engine {
class SceneObject;
}

namespace content {

/// Names and object paths of the consent, splash and menu scenes that input scripts, the bot
/// and tests use.
namespace frontend_paths {
inline constexpr const char* kConsentScene = "Consent";
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kMenuScene = "MainMenu";
inline constexpr const char* kTrainingScene = "GameTraining";
/// The consent screen.
inline constexpr const char* kTermsPanel = "Canvas/TermsPanel";
inline constexpr const char* kYesButton = "Canvas/TermsPanel/YesButton";
inline constexpr const char* kNoButton = "Canvas/TermsPanel/NoButton";
inline constexpr const char* kPrivacyLinks = "Canvas/TermsPanel/Links";
inline constexpr const char* kPrivacyLink = "privacy";
inline constexpr const char* kPrivacyAddress = "https://carfactory.example/privacy";
inline constexpr const char* kConsentBackground = "Canvas/Background";
inline constexpr const char* kPrivacyButton = "Canvas/PrivacyButton";
inline constexpr const char* kConsentLoading = "Canvas/LoadingScreen";
/// The splash screen; the slider sits under the splash's own object.
inline constexpr const char* kSplash = "Canvas";
inline constexpr const char* kSplashSlider = "Canvas/Progress";
/// The main menu.
inline constexpr const char* kPlayButton = "Canvas/MainPanel/PlayButton";
inline constexpr const char* kLevelPanel = "Canvas/LevelPanel";
/// Level buttons "Canvas/LevelPanel/Level<N>", each with its lock icon "…/Lock".
inline constexpr const char* kLevelButtonPrefix = "Canvas/LevelPanel/Level";
inline constexpr const char* kMissionButton = "Canvas/LevelPanel/MissionButton";
inline constexpr const char* kSelectButton = "Canvas/LevelPanel/SelectButton";
inline constexpr const char* kObjectiveText = "Canvas/LevelPanel/ObjectiveText";
inline constexpr const char* kMenuLoading = "Canvas/Loading";
inline constexpr const char* kMenuSlider = "Canvas/Loading/Progress";
inline constexpr const char* kExitDialog = "Canvas/ExitDialog";
inline constexpr const char* kExitYes = "Canvas/ExitDialog/YesButton";
inline constexpr const char* kExitNo = "Canvas/ExitDialog/NoButton";
/// Says that progress will not be kept, when the save file could not be made.
inline constexpr const char* kProgressNotice = "Canvas/ProgressNotice";
/// Level buttons in the menu, one per station.
inline constexpr int kLevelCount = 7;
}  // namespace frontend_paths

/// Shows or hides one object; bound to the buttons that open and close panels.
class PanelSwitch : public engine::Component {
public:
    /// The panel switched (editor).
    engine::Ref<engine::SceneObject> panel;
    /// Bound to a control that opens the panel.
    void Show();
    /// Bound to a control that closes the panel.
    void Hide();
};

/// The consent scene, first in the build order: the save file's keeper and the ads manager,
/// which stay for the whole run, and the terms panel with yes, no and a link to the privacy
/// text.
void BuildConsentScene(engine::Runtime& rt);
/// The splash, second in the build order: the title over a progress slider; then the menu.
void BuildSplashScene(engine::Runtime& rt);
/// The main menu: play, the level panel with one button per level and the mission, the
/// picked level's objective, select, the loading screen, the exit dialog and the privacy
/// button.
void BuildMainMenuScene(engine::Runtime& rt);

}  // namespace content
