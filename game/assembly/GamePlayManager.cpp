#include "game/assembly/GamePlayManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "game/core/EventManager.h"
#include "game/flow/MainMenu.h"

namespace game {
namespace {

// Length of the UTF-8 sequence that starts with `lead`, so a reveal never splits a letter.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void GamePlayManager::OnCreate() {
    instance = this;
}

void GamePlayManager::OnStart() {
    // Room for the longest objective, taken with the scene: a reveal then appends in place.
    if (objective && uiItems.objectText.Get() != nullptr) {
        std::size_t longest = 0;
        for (const std::string& line : objective->levelObjectives) {
            longest = std::max(longest, line.size());
        }
        uiItems.objectText->text.reserve(longest);
    }
    if (!canTest) levelIndex = MainMenu::selectedLevelIndex;
    if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= levelManager.size()) {
        engine::Log::Error("GamePlayManager: level index " + std::to_string(levelIndex) +
                           " has no level (" + std::to_string(levelManager.size()) +
                           " levels); no level started");
        return;
    }
    levelManager[static_cast<std::size_t>(levelIndex)]->Owner().SetActive(true);
}

void GamePlayManager::OnUpdate() {
    if (engine::Input::GetButton("Fire1")) EventManager::TriggerEvent(events::kCarWelding);
    if (engine::Input::GetButtonUp("Fire1")) EventManager::TriggerEvent(events::kStopWelding);
    if (engine::Input::GetButton("Fire2")) EventManager::TriggerEvent(events::kCarPaintEvent);
    if (engine::Input::GetButtonUp("Fire2")) EventManager::TriggerEvent(events::kCarStoppaint);
}

void GamePlayManager::ShowAndChangeText(int index) {
    // A new objective replaces the one still being revealed instead of mixing into it; stopped
    // first, so that a bad index leaves the line empty rather than the old text running on.
    if (reveal_) StopRoutine(reveal_);
    reveal_ = {};
    uiItems.objectText->text.clear();
    // A missing objective is a content error, raised here rather than inside the reveal.
    static_cast<void>(engine::At(objective->levelObjectives, index, "levelObjectives"));
    reveal_ =
        StartRoutine(RevealText(objective, static_cast<std::size_t>(index), uiItems.objectText));
}

engine::Routine GamePlayManager::RevealText(engine::AssetRef<ObjectiveStringScriptable> source,
                                            std::size_t index,
                                            engine::Ref<engine::TextLabel> label) {
    for (std::size_t i = 0;;) {
        // Checked at each step: the list may have changed while the reveal waited.
        if (!source || index >= source->levelObjectives.size()) break;
        const std::string& text = source->levelObjectives[index];
        if (i >= text.size()) break;
        const std::size_t n =
            std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        label->text.append(text, i, n);
        i += n;
        co_await engine::Wait(0.01f);
    }
    co_await engine::Wait(2.5f);
}

void GamePlayManager::PlayAudioClip(int index) {
    engine::SoundSource& source = *gpItems.otherAudioSource;
    if (source.IsPlaying()) return;
    const engine::AssetRef<engine::AudioClip>& cue = engine::At(gpItems.clip, index, "clip");
    // An empty slot would play nothing without a word: a content error, logged.
    if (!cue) {
        throw engine::ContentError("GamePlayManager.gpItems.clip[" + std::to_string(index) +
                                   "] is empty");
    }
    source.clip = cue;
    source.Play();
}

void GamePlayManager::EnableDisbaleRoboticArmControls(int /*value*/) {
    gpVariables.robotArmControls = !gpVariables.robotArmControls;
    engine::PanelGroup& panel = *uiItems.roboticArmsControls;
    panel.interactable = gpVariables.robotArmControls;
    panel.alpha = gpVariables.robotArmControls ? 1.0f : 0.0f;
}

void GamePlayManager::RightSideJoyStickEnableDisable(bool value) {
    engine::PanelGroup& panel = *uiItems.rigthJoyStick;
    panel.alpha = value ? 1.0f : 0.0f;
    panel.interactable = value;
    panel.blocksInput = value;
}

}  // namespace game
