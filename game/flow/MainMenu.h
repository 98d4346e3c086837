#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/assembly/ObjectiveStringScriptable.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// The main menu: shows which levels are unlocked, lets the player pick one and shows its
/// objective, and loads "GamePlay" for a picked level or "GamePlay_MyScene" when none is
/// picked. It owns the process-wide selected level index.
class MainMenu : public engine::Component {
public:
    /// The level-selection panel opened by PlayButton (editor).
    engine::Ref<engine::SceneObject> levelSlectionPanel;
    /// The loading screen; holds a progress slider among its children (editor).
    engine::Ref<engine::SceneObject> loading;
    /// The exit dialog (editor).
    engine::Ref<engine::SceneObject> exitDialog;
    /// Further objects of the menu scene; no operation uses them (editor).
    engine::Ref<engine::SceneObject> lockedImage;
    engine::Ref<engine::SceneObject> lockedDialog;
    engine::Ref<engine::SceneObject> watchVideodialog;
    engine::Ref<engine::SceneObject> watchVideoButton;
    engine::Ref<engine::SceneObject> selectbutton;
    engine::Ref<engine::SceneObject> noVideoDialog;
    engine::Ref<engine::SceneObject> levelSelectionPanel;
    /// One button per level, in level order; each one's first child is its lock icon (editor).
    std::vector<engine::Ref<engine::Button>> levelButton;
    /// Shows the objective of the picked level (editor).
    engine::Ref<engine::TextLabel> levelobjectIveText;
    /// Entry n for level n, entry 7 when no level is picked (editor).
    engine::AssetRef<ObjectiveStringScriptable> levelObjectives;
    /// Declared beside the level index; nothing changes it.
    static inline int selectedCharacterIndex = 0;
    /// The level chosen in the menu; -1 when the process starts and whenever none is picked.
    static inline int selectedLevelIndex = -1;
    /// The progress record loaded when the menu starts.
    PlayerData data;
    /// Not used by the menu (editor).
    int currentGamePlayObjective = 0;
    /// Tells the player that progress will not be kept; shown once, in the first menu after
    /// the save file could not be made (editor).
    engine::Ref<engine::SceneObject> progressNotice;

    /// Picks level `levelNo` (none for a negative number): its outline and objective text.
    void Setlevel(int levelNo);
    /// Makes the unlocked level buttons playable; runs when the menu starts.
    void SetLevelLock();
    /// Shows objective text `c`, or entry 7 for a negative `c`.
    void CurrentGamePlayObjectiveChange(int c);
    /// Asks for the interstitial, then opens the level-selection panel.
    void PlayButton();
    /// Loads the picked level, or the mission scene when none is picked.
    void LevelSelectionSelectbutton();
    /// Shows the loading screen and loads "GamePlay_MyScene".
    void LoadScene();
    /// Opens `URL` in the system browser.
    void LinkClick(const std::string& URL);
    /// Shows the exit dialog; also each frame while Escape (the back button) is held.
    void ShowExitDialog();
    /// The exit dialog's yes control: quits the app.
    void ExitDialogYesButton();
    /// Character selection is not part of this game: these do nothing.
    void SetLock() {}
    void EnableCharacter() {}
    void LeftRightButton(int value) {}
    void BackToMain() {}
    void UnLockCharacter() {}
    void CharacterSelectionPlaybutton() {}

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void ShowObjective(int index);
    // A scene name literal: the routine keeps the view.
    engine::Routine LoadGame(std::string_view sceneName);
};

}  // namespace game
