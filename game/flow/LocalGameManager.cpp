#include "game/flow/LocalGameManager.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "game/flow/AdCalls.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace game {
namespace {

// Next past this selected level index starts over at 0.
constexpr int kLastSelectableLevel = 9;

DataManager& Data() {
    DataManager* manager = DataManager::Instance();
    if (manager == nullptr) throw engine::ContentError("no DataManager: progress cannot be kept");
    return *manager;
}

}  // namespace

void LocalGameManager::OnStart() {
    ShowStartBanners();
    // With no panels, or one gone, the game shows nothing when it switches to that state:
    // pausing would stop game time behind an empty screen, the end would show no way on. (One
    // made on demand has none, and says so where it is used.)
    for (const UIData& entry : uiData) engine::ExpectSet(*this, "start", entry.panel);
    if (uiData.empty() && !MadeOnDemand()) {
        engine::ReportContentError(
            this, "start",
            engine::ContentError("LocalGameManager.uiData is empty: no panel shows for the game, "
                                 "the pause or the mission's end"));
    }
    // No file reads as a new record, which is never written back; the data manager has logged
    // why.
    std::optional<PlayerData> record = Data().Load();
    loaded_ = record.has_value();
    data = std::move(record).value_or(PlayerData{});
}

void LocalGameManager::Init() {
    currentMission = GetRuntime().Settings().GetInt(StoredSettingsKeys::kCurrentMission);
    SwitchUI(UIStates::gpPanel);
    SetTime(1.0f);
}

void LocalGameManager::SetTime(float i) {
    engine::Time::SetTimeScale(i);
}

void LocalGameManager::SwitchUI(UIStates state) {
    for (const UIData& entry : uiData) entry.panel->SetActive(false);
    for (const UIData& entry : uiData) entry.panel->SetActive(entry.state == state);
}

void LocalGameManager::OnPause() {
    SetTime(0.0f);
    SwitchUI(UIStates::pausePanel);
}

void LocalGameManager::OnResume() {
    SetTime(1.0f);
    SwitchUI(UIStates::gpPanel);
}

void LocalGameManager::OnRestart() {
    SetTime(1.0f);
    SwitchUI(UIStates::gpPanel);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneBuildIndex());
}

void LocalGameManager::OnBack() {
    SetTime(1.0f);
    SwitchUI(UIStates::gpPanel);
    engine::SceneManager::LoadScene("MainMenu");
}

void LocalGameManager::OnNext() {
    SetTime(1.0f);
    int& selected = MainMenu::selectedLevelIndex;
    selected = selected >= kLastSelectableLevel ? 0 : selected + 1;
    engine::StoredSettings& settings = GetRuntime().Settings();
    settings.SetInt(StoredSettingsKeys::kCurrentMission, currentMission);
    const int mode = settings.GetInt(StoredSettingsKeys::kCurrentMode);
    if (mode == 1) {
        engine::SceneManager::LoadScene("GameTraining");
    } else if (mode == 0) {
        engine::SceneManager::LoadScene("GamePlay");
    }
    SwitchUI(UIStates::gpPanel);
}

void LocalGameManager::MissionComplete() {
    SetTime(0.0f);
    const bool rated = GetRuntime().Settings().GetInt(StoredSettingsKeys::kRateus) != 0;
    SwitchUI(rated ? UIStates::levelComplete : UIStates::rateUS);
}

void LocalGameManager::MissionFail() {
    SetTime(0.0f);
    SwitchUI(UIStates::rewardedVideo);
}

void LocalGameManager::WatchVideoLater() {
    SwitchUI(UIStates::levelFail);
}

void LocalGameManager::OnRateUS() {
    engine::StoredSettings& settings = GetRuntime().Settings();
    settings.SetInt(StoredSettingsKeys::kRateus, 1);
    settings.Save();
    engine::Platform& platform = GetRuntime().GetPlatform();
    // A refused address changes nothing in the flow; the platform has logged it.
    platform.OpenAddress(platform.StorePageAddress());
    SwitchUI(UIStates::levelComplete);
}

void LocalGameManager::OnRateUSLater() {
    SwitchUI(UIStates::levelComplete);
}

void LocalGameManager::Appreciate() {
    SwitchUI(UIStates::appreciate);
    if (data.unlockedLevels > 0) return;
    // A record that was never read from the save file would be written over the player's
    // progress: a manager made on demand (the scene has none) has read nothing.
    if (MadeOnDemand() || !loaded_) {
        engine::ReportContentError(
            this, "Appreciate",
            engine::ContentError(MadeOnDemand()
                                     ? "no LocalGameManager in the mission scene: the one made "
                                       "on demand has no save record, so the save is left as it is"
                                     : "the save record was never loaded, so the save is left as "
                                       "it is"));
        return;
    }
    data.unlockedLevels = 1;
    Data().Save(data);
}

}  // namespace game
