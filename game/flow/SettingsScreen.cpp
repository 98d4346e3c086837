/*
 * Each control's operation changes the sound channels or the stored settings, writes the change
 * and then calls Refresh, which redraws the controls from those stores. Sound flags go into the
 * save-file record through WriteSound; volume, quality, full screen and keys go into the stored
 * settings. Rebinding spans frames: Rebind starts a wait through Await, OnUpdate takes the key,
 * and opening, closing, showing the general page or disabling the screen cancels it.
 */
#include "game/flow/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "game/flow/BackgroundMusic.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/PlayerSettings.h"

namespace game {
namespace {

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

}  // namespace

std::string SettingsScreen::BindingText(const std::string& label, int key) {
    return label + ": " + std::string(engine::keys::Name(key));
}

int SettingsScreen::KeyOf(const KeyBindingSetting& binding) const {
    return PlayerSettings::Key(GetRuntime().Settings(), binding.setting, binding.defaultKey);
}

// The index, the frame and the input's waiting state change together here, so set rebinding_ only
// through this method. Index -1 ends the wait.
void SettingsScreen::Await(int index) {
    rebinding_ = index;
    rebindFrame_ = GetRuntime().FrameCount();
    GetRuntime().Input().WaitForKey(index >= 0);
}

void SettingsScreen::Open() {
    Await(-1);
    // The flags as the save file holds them: this screen may be the first to look.
    ApplySavedSoundSettings(GetRuntime());
    if (engine::SceneObject* o = hides.Get()) o->SetActive(false);
    Owner().SetActive(true);
    ShowGeneral();
}

void SettingsScreen::Close() {
    // Cancelled before the panel goes inactive, so OnDisable finds nothing waiting.
    Await(-1);
    Owner().SetActive(false);
    if (engine::SceneObject* o = hides.Get()) o->SetActive(true);
}

void SettingsScreen::ShowGeneral() {
    Await(-1);
    generalPage->SetActive(true);
    keysPage->SetActive(false);
    Refresh();
}

void SettingsScreen::ShowKeys() {
    generalPage->SetActive(false);
    keysPage->SetActive(true);
    Refresh();
}

void SettingsScreen::ToggleMusic() {
    engine::AudioChannels& audio = GetRuntime().Audio();
    audio.musicOn = !audio.musicOn;
    // WriteSound copies the flags from the channels, so the flip has to come first.
    WriteSound();
    Refresh();
}

void SettingsScreen::ToggleEffects() {
    engine::AudioChannels& audio = GetRuntime().Audio();
    audio.effectsOn = !audio.effectsOn;
    WriteSound();
    Refresh();
}

void SettingsScreen::WriteSound() {
    DataManager* keeper = DataManager::Instance();
    if (keeper == nullptr) {
        engine::Log::Error("music and effects not saved: no save-file keeper in this scene");
        return;
    }
    const engine::AudioChannels& audio = GetRuntime().Audio();
    // The whole record is written back, so it starts from what the file holds and only the two
    // flags change. When nothing loads, the keeper's record in memory is the base.
    PlayerData record = keeper->Load().value_or(keeper->playerData);
    record.settingValues.isMusicSoundOn = audio.musicOn;
    record.settingValues.iseffectSoundOn = audio.effectsOn;
    keeper->KeepSoundSettings(record.settingValues);
    keeper->Save(record);
}

void SettingsScreen::SetVolume(float percent) {
    // A NaN would pass through the clamp and has no meaningful rounding.
    if (!std::isfinite(percent)) return;
    engine::StoredSettings& settings = GetRuntime().Settings();
    // Stored as a whole percent: 49.6 becomes 50, and 130 is clamped to 100.
    settings.SetInt(PlayerSettings::kVolume,
                    static_cast<int>(std::lround(std::clamp(percent, 0.0f, 100.0f))));
    settings.Save();
    Refresh();
}

void SettingsScreen::SetQuality(int quality) {
    if (quality < 0 || quality > 2) return;
    engine::StoredSettings& settings = GetRuntime().Settings();
    settings.SetInt(PlayerSettings::kQuality, quality);
    settings.Save();
    Refresh();
}

void SettingsScreen::ToggleFullScreen() {
    engine::StoredSettings& settings = GetRuntime().Settings();
    settings.SetInt(PlayerSettings::kFullScreen, PlayerSettings::FullScreen(settings) ? 0 : 1);
    settings.Save();
    Refresh();
}

void SettingsScreen::Rebind(int index) {
    if (index < 0 || index >= static_cast<int>(keyBindings.size())) return;
    // With binding 2 waiting, its own button gives -1 and cancels; the button of binding 3 moves
    // the wait there and restarts the frame count.
    Await(rebinding_ == index ? -1 : index);
    Refresh();
}

void SettingsScreen::OnUpdate() {
    if (rebinding_ < 0) return;
    engine::Runtime& rt = GetRuntime();
    // A key that went down with the press that asked for one (Return on a focused button) is
    // not the answer: only keys of the frames after it count.
    if (rt.FrameCount() <= rebindFrame_ + 1) return;
    // For a wait begun in frame 100, the first key read here is that of frame 102.
    const int key = rt.Input().KeyTyped();
    if (key == 0) return;
    if (key == engine::keys::kEscape) {
        Await(-1);
        Refresh();
        return;
    }
    // A key that can't be bound is ignored and the wait goes on.
    if (!engine::keys::Bindable(key)) return;
    KeyBindingSetting& chosen = keyBindings[static_cast<std::size_t>(rebinding_)];
    // Read before anything is written, because the swap hands it over. With weld on F and lift on
    // G, typing G for weld stores F for lift, then G for weld.
    const int old = KeyOf(chosen);
    engine::StoredSettings& settings = rt.Settings();
    for (const KeyBindingSetting& other : keyBindings) {
        if (&other != &chosen && KeyOf(other) == key) settings.SetInt(other.setting, old);
    }
    settings.SetInt(chosen.setting, key);
    settings.Save();
    Await(-1);
    Refresh();
}

void SettingsScreen::OnDisable() {
    // Without this the input would still be waiting for a key after the screen had stopped
    // updating.
    if (rebinding_ >= 0) Await(-1);
}

void SettingsScreen::Refresh() {
    engine::Runtime& rt = GetRuntime();
    engine::StoredSettings& settings = rt.Settings();
    // The page is read from keysPage itself, so the pages must be switched before Refresh is
    // called.
    const bool keys = keysPage->ActiveSelf();
    if (engine::Button* b = generalTab.Get()) b->outline = !keys;
    if (engine::Button* b = keysTab.Get()) b->outline = keys;
    musicButton->label = OnOff(rt.Audio().musicOn);
    effectsButton->label = OnOff(rt.Audio().effectsOn);
    fullScreenButton->label = OnOff(PlayerSettings::FullScreen(settings));
    const int volume = PlayerSettings::Volume(settings);
    // Set without notice, since a notice would call SetVolume, which calls Refresh again.
    volumeSlider->SetValueWithoutNotify(static_cast<float>(volume));
    volumeText->text = std::to_string(volume) + "%";
    const auto quality = static_cast<std::size_t>(PlayerSettings::GetQuality(settings));
    for (std::size_t q = 0; q < qualityButtons.size(); ++q)
        qualityButtons[q]->outline = q == quality;
    // While rebinding_ is -1 no index matches, so each button shows its key.
    for (std::size_t i = 0; i < keyBindings.size(); ++i) {
        const KeyBindingSetting& k = keyBindings[i];
        k.button->label = static_cast<int>(i) == rebinding_ ? k.label + ": PRESS A KEY"
                                                            : BindingText(k.label, KeyOf(k));
    }
}

}  // namespace game
