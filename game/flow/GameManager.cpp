#include "game/flow/GameManager.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "game/flow/AdCalls.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace game {
namespace {

constexpr int kLastLevelIndex = 6;
// The unlock rule's ceiling: levels up to this index can open the one after.
constexpr int kHighestUnlockingIndex = 9;

void PauseGameTime() {
    engine::Time::SetTimeScale(0.0f);
}

void ResumeGameTime() {
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace

void GameManager::OnCreate() {
    SetInstance(this);
    DataManager* dataManager = DataManager::Instance();
    if (dataManager == nullptr) {
        throw engine::ContentError("no DataManager in the scene: progress cannot be loaded");
    }
    // No file reads as a new record, which is never written back; the data manager has
    // logged why.
    std::optional<PlayerData> record = dataManager->Load();
    loaded_ = record.has_value();
    data_ = std::move(record).value_or(PlayerData{});
}

GameManager& GameManager::Required() {
    GameManager* manager = Instance();
    if (manager == nullptr) {
        throw engine::ContentError(
            "no GameManager in the scene: the station's end shows no dialog");
    }
    return *manager;
}

void GameManager::OnStart() {
    ShowStartBanners();
}

void GameManager::ShowAppreciationDialog() {
    StartRoutine(ShowDialogCoRoutine());
}

void GameManager::GameOver() {
    isGameOver = true;
    StartRoutine(GameOverCorutine());
}

void GameManager::DoRevive() {
    ResumeGameTime();
    isGameOver = false;
    Revive();
}

void GameManager::DontRevive() {
    ResumeGameTime();
    StartRoutine(GameOverCorutine());
}

void GameManager::Revive() {
    engine::Log::Info("Revived");
    ResumeGameTime();
    revivePanel->SetActive(false);
}

void GameManager::LevelComplete() {
    isGameOver = true;
    if (MainMenu::selectedLevelIndex == kLastLevelIndex) nextButton->SetActive(false);
    StartRoutine(RateUsCoRoutine());
}

void GameManager::RateUSYesClick(const std::string& URL) {
    // Written now, reaching storage with the next save of the stored settings.
    GetRuntime().Settings().SetInt(StoredSettingsKeys::kRateus, 1);
    // A refused address changes nothing in the flow; the platform has logged it.
    GetRuntime().GetPlatform().OpenAddress(URL);
    StartRoutine(ShowAdOnlevelComplete());
}

void GameManager::RateUSNoButton() {
    StartRoutine(ShowAdOnlevelComplete());
}

void GameManager::ShowLevelCompleteDialog() {
    ResumeGameTime();
    const int selected = MainMenu::selectedLevelIndex;
    if (data_.unlockedLevels - 1 == selected && selected <= kHighestUnlockingIndex) {
        ++data_.unlockedLevels;
        DataManager* dataManager = DataManager::Instance();
        if (dataManager == nullptr) {
            engine::Log::Error("no DataManager: level " + std::to_string(selected + 1) +
                               " unlocked for this visit only");
        } else if (!loaded_) {
            // A record that was never read from the save file would be written over the
            // player's progress.
            engine::ReportContentError(
                this, "ShowLevelCompleteDialog",
                engine::ContentError("the save record was never loaded: level " +
                                     std::to_string(selected + 1) +
                                     " unlocked for this visit only, the save is left as it is"));
        } else {
            dataManager->Save(data_);
        }
    }
    levelCompleteDialog->SetActive(true);
}

void GameManager::PauseButton() {
    isPaused = true;
    pauseDialog->SetActive(true);
    PauseGameTime();
}

void GameManager::Resume() {
    ResumeGameTime();
    pauseDialog->SetActive(false);
}

void GameManager::Next() {
    ++MainMenu::selectedLevelIndex;
    Restart();
}

void GameManager::Restart() {
    ResumeGameTime();
    loading->SetActive(true);
    Leave("GamePlay");
}

void GameManager::HomeButton() {
    loading->SetActive(true);
    Leave("MainMenu");
}

void GameManager::Leave(std::string sceneName) {
    // A routine still waiting here (the level-complete dialog's pause 1 s on, the game-over
    // dialog's 0.2 s on) would stop game time after the load resumed it, and the next scene
    // would open frozen: the level's own routines end when the load starts.
    StopAllRoutines();
    StartRoutine(LoadGame(std::move(sceneName)));
}

engine::Routine GameManager::GameOverCorutine() {
    ResumeGameTime();
    co_await engine::Wait(0.2f);
    gameOverDialog->SetActive(true);
    PauseGameTime();
}

engine::Routine GameManager::ReviveCoroutine() {
    co_await engine::WaitReal(2.0f);
    revivePanel->SetActive(true);
    const std::string& platform = GetRuntime().GetPlatform().PlatformId();
    if (platform == "Android") {
        StartRoutine(GameOverCorutine());
    } else if (platform == "WindowsEditor") {
        revivePanel->SetActive(true);
    }
}

engine::Routine GameManager::ShowDialogCoRoutine() {
    co_await engine::Wait(2.0f);
    appreciationDialog->SetActive(true);
}

engine::Routine GameManager::RateUsCoRoutine() {
    co_await engine::Wait(1.5f);
    if (GetRuntime().Settings().GetInt(StoredSettingsKeys::kRateus, 0) != 0) {
        StartRoutine(ShowAdOnlevelComplete());
    } else {
        rateUsDialog->SetActive(true);
    }
}

engine::Routine GameManager::ShowAdOnlevelComplete() {
    ShowLevelCompleteDialog();
    co_await engine::Wait(1.0f);
    PauseGameTime();
}

engine::Routine GameManager::LoadGame(std::string sceneName) {
    ResumeGameTime();
    engine::Slider* found = loading->GetComponentInChildren<engine::Slider>();
    const engine::Ref<engine::Slider> slider(found);
    if (found == nullptr) {
        engine::Log::Error("the loading screen \"" + loading->Path() +
                           "\" has no active progress slider");
    }
    const auto load = engine::SceneManager::LoadSceneAsync(sceneName);
    if (load == nullptr) co_return;  // not in the build order: logged, the scene stays
    while (!load->isDone) {
        if (engine::Slider* s = slider.Get()) s->SetValue(load->progress);
        co_await engine::NextFrame();
    }
}

}  // namespace game
