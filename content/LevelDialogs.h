#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace content {

/// Object paths of the level dialogs, for input scripts, the bot and tests.
namespace dialogs {
inline constexpr const char* kPauseButton = "Canvas/PauseButton";
inline constexpr const char* kPause = "Dialogs/PauseDialog";
inline constexpr const char* kPauseResume = "Dialogs/PauseDialog/Resume";
inline constexpr const char* kPauseRestart = "Dialogs/PauseDialog/Restart";
inline constexpr const char* kPauseHome = "Dialogs/PauseDialog/Home";
inline constexpr const char* kPauseGiveUp = "Dialogs/PauseDialog/GiveUp";
inline constexpr const char* kGameOver = "Dialogs/GameOverDialog";
inline constexpr const char* kGameOverRestart = "Dialogs/GameOverDialog/Restart";
inline constexpr const char* kGameOverHome = "Dialogs/GameOverDialog/Home";
inline constexpr const char* kRevive = "Dialogs/RevivePanel";
inline constexpr const char* kReviveYes = "Dialogs/RevivePanel/Revive";
inline constexpr const char* kReviveNo = "Dialogs/RevivePanel/NoThanks";
inline constexpr const char* kNoVideo = "Dialogs/NoVideoDialog";
inline constexpr const char* kNoVideoContinue = "Dialogs/NoVideoDialog/Continue";
inline constexpr const char* kAppreciation = "Dialogs/AppreciationDialog";
inline constexpr const char* kAppreciationContinue = "Dialogs/AppreciationDialog/Continue";
inline constexpr const char* kRateUs = "Dialogs/RateUsDialog";
inline constexpr const char* kRateUsLinks = "Dialogs/RateUsDialog/Links";
inline constexpr const char* kRateUsYes = "Dialogs/RateUsDialog/RateNow";
inline constexpr const char* kRateUsNo = "Dialogs/RateUsDialog/Later";
inline constexpr const char* kLevelComplete = "Dialogs/LevelCompleteDialog";
inline constexpr const char* kLevelCompleteNext = "Dialogs/LevelCompleteDialog/Next";
inline constexpr const char* kLevelCompleteRestart = "Dialogs/LevelCompleteDialog/Restart";
inline constexpr const char* kLevelCompleteHome = "Dialogs/LevelCompleteDialog/Home";
inline constexpr const char* kLoading = "Dialogs/Loading";
inline constexpr const char* kLoadingProgress = "Dialogs/Loading/Progress";
/// The link names of the rate-us dialog's link label.
inline constexpr const char* kStoreLink = "store";
inline constexpr const char* kPrivacyLink = "privacy";
}  // namespace dialogs

/// Hides its own object when a control asks; the dialogs' buttons close their dialog with it.
class DialogPanel : public engine::Component {
public:
    /// Deactivates this object.
    void Hide();
};

/// Starts the dialog manager's revive offer; the game-over dialog calls it when it opens.
class ReviveOffer : public engine::Component {
public:
    /// Starts the revive routine on the scene's dialog manager.
    void Offer();
};

/// The revive offer's REVIVE, on the offer's panel: the player watches the rewarded video and
/// carries on once it has paid its reward. With no video ready (or one that fails to show) a
/// notice takes the offer's place, tells the player so and offers to carry on all the same.
class ReviveByVideo : public engine::Component {
public:
    /// Says that no video is ready; its CONTINUE carries on (editor).
    engine::Ref<engine::SceneObject> noVideoNotice;
    /// The game-over dialog under the offer, closed by the revive (editor).
    engine::Ref<engine::SceneObject> gameOverDialog;
    /// Bound to REVIVE.
    void Watch();
    /// Bound to the notice's CONTINUE: the revive without a video.
    void CarryOn();

protected:
    void OnDisable() override;

private:
    void Rewarded();
    void NotShown();
    void TellNoVideo();
    void Revive();
    void StopWaiting();
    bool waiting_ = false;
};

/// The window's Escape key: clicks the pause button while a level plays (game time runs and no
/// dialog is open). Returns whether it did.
bool PauseFromKey(engine::Runtime& rt);

/// Builds the level dialogs of a gameplay scene: the dialog manager, the pause button on the
/// gameplay screen's canvas, and on a canvas of their own over it the pause, game-over,
/// revive, appreciation, rate-us and level-complete dialogs and the loading screen, all hidden.
/// Call it after the gameplay screen is built.
void BuildLevelDialogs(engine::Runtime& rt);

}  // namespace content
