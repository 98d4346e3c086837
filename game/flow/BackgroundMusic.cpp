/*
 * Applies the saved sound flags once at start, then follows the runtime's music flag on each
 * update, so changing that flag is enough to stop or start the loop.
 */
#include "game/flow/BackgroundMusic.h"

#include "game/persistence/DataManager.h"

namespace game {

void ApplySavedSoundSettings(engine::Runtime& rt) {
    DataManager* keeper = DataManager::Instance();
    if (keeper == nullptr) return;
    const std::optional<PlayerData> saved = keeper->Load();
    if (!saved) return;
    rt.Audio().musicOn = saved->settingValues.isMusicSoundOn;
    rt.Audio().effectsOn = saved->settingValues.iseffectSoundOn;
}

void BackgroundMusic::OnStart() {
    source_ = Owner().GetComponent<engine::SoundSource>();
    if (!source_) throw engine::ContentError("background music without a sound source");
    // Must come before the flag is tested below, or the loop would start by the flag's earlier
    // value.
    ApplySavedSoundSettings(GetRuntime());
    if (GetRuntime().Audio().musicOn) source_->Play();
}

void BackgroundMusic::OnUpdate() {
    engine::SoundSource* source = source_.Get();
    if (source == nullptr) return;
    const bool on = GetRuntime().Audio().musicOn;
    // Acts only on a mismatch, so a loop already playing is not started again every frame.
    if (on != source->IsPlaying()) {
        if (on) {
            source->Play();
        } else {
            source->Stop();
        }
    }
}

}  // namespace game
