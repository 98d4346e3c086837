#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// The dialog manager of the gameplay scene: shows and hides the pause, game-over, revive,
/// appreciation, rate-us and level-complete dialogs, applies the unlock rule, pauses and resumes
/// game time, and leaves the scene behind the loading screen. Its routines belong to it and end
/// when it starts to leave the scene.
class GameManager : public engine::Component {
public:
    // The dialogs and panels (editor): the manager only switches their active flags.
    /// Opened by PauseButton, closed by Resume.
    engine::Ref<engine::SceneObject> pauseDialog;
    /// Shown by the game-over routine.
    engine::Ref<engine::SceneObject> gameOverDialog;
    /// Shown by ShowLevelCompleteDialog.
    engine::Ref<engine::SceneObject> levelCompleteDialog;
    /// Shown by the rate-us routine until the player has rated.
    engine::Ref<engine::SceneObject> rateUsDialog;
    /// The loading screen; holds a progress slider among its children.
    engine::Ref<engine::SceneObject> loading;
    /// The revive offer, shown by ReviveCoroutine and hidden by DoRevive.
    engine::Ref<engine::SceneObject> revivePanel;
    /// The next-level button of the level-complete dialog, hidden on the last level.
    engine::Ref<engine::SceneObject> nextButton;
    /// Shown 2 s after a station asks for it.
    engine::Ref<engine::SceneObject> appreciationDialog;
    /// Set when the pause dialog opens; not read by the game.
    bool isPaused = false;
    /// Set by GameOver and LevelComplete, cleared by DoRevive; not read by the game.
    bool isGameOver = false;

    /// The manager created last.
    static inline engine::Ref<GameManager> instance;
    static GameManager* Instance() { return instance.Get(); }
    /// The live manager, for a station that hands its end to the dialogs; throws ContentError
    /// when the scene has none.
    static GameManager& Required();
    /// Stores the live manager; each manager stores itself when it is created.
    static void SetInstance(GameManager* manager) { instance = manager; }

    /// Called by a station when its work is done: the appreciation dialog 2 s of game time later.
    void ShowAppreciationDialog();
    /// Sets isGameOver and starts the game-over routine.
    void GameOver();
    /// Resumes game time, clears isGameOver, logs "Revived" and hides the revive offer.
    void DoRevive();
    /// Resumes game time and starts the game-over routine.
    void DontRevive();
    /// Sets isGameOver, hides the next button on the last level and starts the rate-us routine.
    void LevelComplete();
    /// The rate-us dialog's accept control: stores the rate-us flag, opens `URL` (the game's
    /// store page) and starts the level-complete routine.
    void RateUSYesClick(const std::string& URL);
    /// The rate-us dialog's decline control: starts the level-complete routine.
    void RateUSNoButton();
    /// Resumes game time, applies the unlock rule (saving when it unlocks) and shows the
    /// level-complete dialog.
    void ShowLevelCompleteDialog();
    /// The pause control: shows the pause dialog and stops game time.
    void PauseButton();
    /// Resumes game time and hides the pause dialog.
    void Resume();
    /// Raises the selected level index by 1 and restarts.
    void Next();
    /// Resumes game time and loads "GamePlay" behind the loading screen.
    void Restart();
    /// Loads "MainMenu" behind the loading screen.
    void HomeButton();

    /// The game-over routine; the caller starts it.
    engine::Routine GameOverCorutine();
    /// The revive offer, started by scene content: the revive panel after 2 s of real time,
    /// then what the running platform asks for.
    engine::Routine ReviveCoroutine();

    /// The progress record loaded when the manager was created.
    const PlayerData& Data() const { return data_; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Routine ShowDialogCoRoutine();
    engine::Routine RateUsCoRoutine();
    engine::Routine ShowAdOnlevelComplete();
    engine::Routine LoadGame(std::string sceneName);
    /// Ends this manager's routines, then starts the loading routine.
    void Leave(std::string sceneName);
    void Revive();

    PlayerData data_;
    // Set when the record was read from the save file; only such a record is saved.
    bool loaded_ = false;
};

}  // namespace game
