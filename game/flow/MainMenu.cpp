#include "game/flow/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "game/ads/AdsManagerAR.h"
#include "game/flow/AdCalls.h"
#include "game/flow/Splash.h"
#include "game/persistence/DataManager.h"

namespace game {
namespace {

// The objective text shown while no level is picked.
constexpr int kNoLevelObjective = 7;

}  // namespace

void MainMenu::OnStart() {
    ShowStartBanners();
    // What the player leaves the menu by: missing, PLAY or SELECT would do nothing without a
    // word. Each is named here, and the menu goes round it (PLAY plays what is selected, a
    // game loads without its loading screen).
    for (const auto* ref : {&levelSlectionPanel, &loading, &exitDialog, &selectbutton}) {
        engine::ExpectSet(*this, "start", *ref);
    }
    engine::ExpectSet(*this, "start", levelobjectIveText);
    for (const auto& button : levelButton) engine::ExpectSet(*this, "start", button);
    if (DataManager* manager = DataManager::Instance()) {
        // No file yet reads as a new record; the data manager has logged why.
        data = manager->Load().value_or(PlayerData{});
        if (manager->TakeProgressNotice()) {
            if (engine::SceneObject* notice = progressNotice.Get()) {
                notice->SetActive(true);
            } else {
                // Logged, and the menu opens its levels all the same.
                engine::ReportContentError(
                    this, "OnStart",
                    engine::ContentError("no progress notice: the player is not told that "
                                         "progress will not be kept"));
            }
        }
    } else {
        engine::Log::Error("no DataManager: the menu shows no level unlocked");
    }
    Setlevel(-1);
    SetLevelLock();
    selectedLevelIndex = -1;
}

void MainMenu::OnUpdate() {
    if (engine::Input::GetButton(engine::VirtualInput::kEscape)) ShowExitDialog();
}

void MainMenu::ShowObjective(int index) {
    const auto& texts = levelObjectives->levelObjectives;
    // A number with no text leaves the line as it is.
    if (index < 0 || index >= static_cast<int>(texts.size())) return;
    // Without its line (named at the start) the menu works on without the text.
    if (engine::TextLabel* line = levelobjectIveText.Get()) {
        line->text = texts[static_cast<std::size_t>(index)];
    }
}

void MainMenu::Setlevel(int levelNo) {
    selectedLevelIndex = levelNo;
    if (levelNo < 0) {
        ShowObjective(kNoLevelObjective);
        return;
    }
    for (const auto& button : levelButton) button->outline = false;
    if (levelNo < static_cast<int>(levelButton.size())) {
        levelButton[static_cast<std::size_t>(levelNo)]->outline = true;
    }
    ShowObjective(levelNo);
}

void MainMenu::SetLevelLock() {
    const int open =
        std::min<long long>(data.unlockedLevels, static_cast<long long>(levelButton.size()));
    for (int n = 0; n < open; ++n) {
        engine::Button& button = *levelButton[static_cast<std::size_t>(n)];
        button.interactable = true;
        button.Owner().Child(0).SetActive(false);
    }
}

void MainMenu::CurrentGamePlayObjectiveChange(int c) {
    ShowObjective(c < 0 ? kNoLevelObjective : c);
}

void MainMenu::PlayButton() {
    // Without a ready interstitial the ads manager only logs; the panel opens either way.
    if (AdsManagerAR* ads = AdsManagerAR::Instance()) ads->ShowInterstitialAd();
    if (engine::SceneObject* panel = levelSlectionPanel.Get()) {
        panel->SetActive(true);
        return;
    }
    // No panel to choose in (named at the start): PLAY plays what is selected.
    LevelSelectionSelectbutton();
}

void MainMenu::LevelSelectionSelectbutton() {
    if (selectedLevelIndex < 0) {
        LoadScene();
        return;
    }
    StartRoutine(LoadGame("GamePlay"));
}

void MainMenu::LoadScene() {
    StartRoutine(LoadGame("GamePlay_MyScene"));
}

void MainMenu::LinkClick(const std::string& URL) {
    // A refused address is logged by the platform; the menu stays as it is.
    GetRuntime().GetPlatform().OpenAddress(URL);
}

void MainMenu::ShowExitDialog() {
    exitDialog->SetActive(true);
}

void MainMenu::ExitDialogYesButton() {
    GetRuntime().Quit();
}

engine::Routine MainMenu::LoadGame(std::string_view sceneName) {
    // The menu's loader leaves the time scale as it is. Without its loading screen (named at
    // the start) the game still loads.
    engine::SceneObject* screen = loading.Get();
    if (screen == nullptr) {
        engine::SceneManager::LoadSceneAsync(sceneName);
        return {};
    }
    screen->SetActive(true);
    return LoadBehindSlider(*screen, sceneName);
}

}  // namespace game
