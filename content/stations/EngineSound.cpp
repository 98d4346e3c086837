/*
 * Keeps the engine loops playing together and follows the engine's speed by their volumes alone.
 * OnCreate makes one looping source per recording, OnEnable starts them, and OnUpdate shares the
 * loudness out by RPM. An index means the same recording in loops_ and in bank.firingHz, whose
 * rates must rise.
 */
#include "content/stations/EngineSound.h"

#include <algorithm>

#include "content/stations/StationSounds.h"
#include "engine/scene/Runtime.h"

namespace content {

void EngineSound::OnCreate() {
    const EngineBank& bank = EngineSounds();
    for (std::size_t i = 0; i < bank.loops.size(); ++i) {
        engine::SceneObject& o =
            GetRuntime().CreateObject("EngineLoop" + std::to_string(i), &Owner());
        auto& source = o.AddComponent<engine::SoundSource>();
        source.clip = bank.loops[i];
        source.loop = true;
        // Silent until OnUpdate gives it a share.
        source.volume = 0.0f;
        loops_.emplace_back(&source);
    }
}

void EngineSound::OnEnable() {
    for (const auto& loop : loops_) {
        if (engine::SoundSource* s = loop.Get()) s->Play();
    }
}

void EngineSound::OnUpdate() {
    const vehicle::CarController* controller = car.Get();
    if (controller == nullptr || loops_.empty()) return;
    const EngineBank& bank = EngineSounds();
    // Two firings per turn: 3000 RPM gives 100 Hz. The floor of 1 RPM keeps the rate above zero.
    const float hz = std::max(controller->EngineRpm(), 1.0f) / 30.0f;
    // The two loops around the engine's firing rate share the sound, nearer one louder.
    std::size_t upper = 0;
    while (upper < bank.firingHz.size() && bank.firingHz[upper] < hz) ++upper;
    const float loudness = volume * (0.55f + 0.45f * std::min(1.0f, hz / bank.firingHz.back()));
    for (std::size_t i = 0; i < loops_.size(); ++i) {
        engine::SoundSource* s = loops_[i].Get();
        if (s == nullptr) continue;
        float weight = 0.0f;
        if (upper == 0) {
            weight = i == 0 ? 1.0f : 0.0f;
        } else if (upper >= bank.firingHz.size()) {
            weight = i + 1 == bank.firingHz.size() ? 1.0f : 0.0f;
        } else {
            const float lo = bank.firingHz[upper - 1];
            // Between loops at 40 and 60 Hz, 45 Hz gives t = 0.25: the lower gets 0.75, the upper
            // 0.25.
            const float t = (hz - lo) / (bank.firingHz[upper] - lo);
            if (i == upper - 1) weight = 1.0f - t;
            if (i == upper) weight = t;
        }
        s->volume = loudness * weight;
        if (!s->IsPlaying()) s->Play();
    }
}

}  // namespace content
