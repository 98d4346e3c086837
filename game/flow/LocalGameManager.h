#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/core/SceneSingleton.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// The panels of the mission scene, by the state in which each is shown.
enum class UIStates {
    pausePanel = 0,
    rewardedVideo = 1,
    levelFail = 2,
    levelComplete = 3,
    gpPanel = 4,
    rateUS = 5,
    appreciate = 6,
};

/// One panel of the mission scene and the state in which it is shown.
struct UIData {
    UIStates state = UIStates::pausePanel;
    engine::Ref<engine::SceneObject> panel;
};

/// A list of scene objects kept in the editor; nothing reads it.
struct PickUpDate {
    std::vector<engine::Ref<engine::SceneObject>> totalPickableData;
};

/// Two lists of scene objects kept in the editor; nothing reads them.
struct LocalLevelContainer {
    std::vector<engine::Ref<engine::SceneObject>> aihorses;
    std::vector<engine::Ref<engine::SceneObject>> horses;
};

/// The mission scene's panels (pause, failure, completion, rate-us, appreciation) and the
/// operations its buttons are bound to: each sets the time scale, switches the panels, and
/// some leave or reload the scene.
class LocalGameManager : public SceneSingleton<LocalGameManager> {
public:
    /// Not read (editor).
    PickUpDate pickableData;
    /// Not read (editor).
    PickUpDate dropableData;
    /// The scene's panels, each with the state in which it is shown (editor).
    std::vector<UIData> uiData;
    /// Not read (editor).
    LocalLevelContainer levelContainer;
    /// The mission number, written back under "CurrentMission" by OnNext.
    int currentMission = 0;
    /// The save record, loaded on start.
    PlayerData data;

    /// Hides every panel, then shows those of `state`; a state with no panel leaves all hidden.
    void SwitchUI(UIStates state);
    /// The pause button: stops game time, the pause panel.
    void OnPause();
    /// Resumes game time, the in-game panel.
    void OnResume();
    /// Resumes game time and reloads the scene.
    void OnRestart();
    /// Resumes game time and loads "MainMenu".
    void OnBack();
    /// Resumes game time, moves the selected level on (past 9 back to 0), stores the mission
    /// number and loads the gameplay scene ("CurrentMode" 0) or the training yard (1).
    void OnNext();
    /// Stops game time; the completion panel once the player agreed to rate, else rate-us.
    void MissionComplete();
    /// Stops game time, the offer to continue by watching a video.
    void MissionFail();
    /// Declines the video: the failure panel.
    void WatchVideoLater();
    /// Stores the rate-us flag at once, opens the store page, the completion panel.
    void OnRateUS();
    /// Declines rating: the completion panel.
    void OnRateUSLater();
    /// The appreciation panel; opens the first level in the save file when none is open.
    /// Called at the end of the mission. A manager that read no record (made on demand, or
    /// before its start step) writes nothing and logs a content error.
    void Appreciate();

protected:
    void OnStart() override;

private:
    void Init();
    void SetTime(float i);

    // Set when the start step read the record from the save file; only such a record is saved.
    bool loaded_ = false;
};

}  // namespace game
