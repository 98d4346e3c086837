/*
 * Synthesises an engine loop in code and, each frame, bends its pitch and volume to the car's
 * state. Car() and Source() resolve the two components on every call, so a reference may be absent
 * or change between frames. OnEnable prepares and starts the source, OnUpdate steers it and
 * OnDisable stops it; each does nothing without a source.
 */
#include "packages/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vehicle {

std::shared_ptr<engine::AudioClip> EngineSound::Clip() {
    static const std::shared_ptr<engine::AudioClip> clip = [] {
        auto c = engine::AudioClip::Silent("engine", 1.0f);
        const int n = c->sampleRate;
        c->samples.resize(static_cast<std::size_t>(n));
        constexpr float kFiring = 40.0f;  // whole cycles in the loop, so it joins without a click
        constexpr float kTwoPi = 6.28318531f;
        std::uint32_t noise = 0x2545f491u;
        float peak = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            // Position within the current firing, from 0 up to 1. The knock falls from 0.86 to
            // about -0.14 over it; the 0.14 is close to the decay's mean of 1/7, which keeps the
            // loop nearly centred on zero.
            const float phase = kFiring * t - std::floor(kFiring * t);
            // Each firing is a sharp knock that dies away before the next.
            const float knock = std::exp(-7.0f * phase) - 0.14f;
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits give 0 to just under 2, so the hiss lies in [-1, 1).
            const float hiss = (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            const float s = 0.55f * knock + 0.3f * std::sin(kTwoPi * kFiring * t) +
                            0.18f * std::sin(kTwoPi * 2.0f * kFiring * t + 0.7f) +
                            0.09f * std::sin(kTwoPi * 3.0f * kFiring * t + 1.9f) +
                            0.12f * hiss * (0.3f + knock);
            c->samples[static_cast<std::size_t>(i)] = s;
            peak = std::max(peak, std::abs(s));
        }
        // Scales the loudest sample to 0.8; the floor on the peak rules out a division by zero.
        for (float& s : c->samples) s *= 0.8f / std::max(peak, 1e-3f);
        return c;
    }();
    return clip;
}

CarController* EngineSound::Car() const {
    if (CarController* c = car.Get()) return c;
    return Owner().GetComponent<CarController>();
}

engine::SoundSource* EngineSound::Source() const {
    if (engine::SoundSource* s = source.Get()) return s;
    return Owner().GetComponent<engine::SoundSource>();
}

void EngineSound::OnEnable() {
    engine::SoundSource* s = Source();
    if (s == nullptr) return;
    if (!s->clip) s->clip = Clip();
    s->loop = true;
    if (!s->IsPlaying()) s->Play();
}

void EngineSound::OnUpdate() {
    engine::SoundSource* s = Source();
    const CarController* c = Car();
    if (s == nullptr || c == nullptr) return;
    if (!s->IsPlaying() && s->IsActiveAndEnabled()) s->Play();
    const float reference = std::isfinite(referenceRpm) ? std::max(referenceRpm, 1.0f) : 1200.0f;
    // With a reference of 1200, 600 rpm plays at 0.5, and the limits are reached at 300 and 7200
    // rpm.
    s->pitch = std::clamp(c->EngineRpm() / reference, 0.25f, 6.0f);
    const float open = c->canControl ? std::clamp(std::abs(c->Throttle()), 0.0f, 1.0f) : 0.0f;
    const float lo = std::isfinite(idleVolume) ? std::clamp(idleVolume, 0.0f, 1.0f) : 0.35f;
    const float hi = std::isfinite(fullVolume) ? std::clamp(fullVolume, 0.0f, 1.0f) : 0.8f;
    // With the default volumes, half throttle gives 0.35 + 0.45 * 0.5 = 0.575.
    s->volume = lo + (hi - lo) * open;
}

void EngineSound::OnDisable() {
    if (engine::SoundSource* s = Source()) s->Stop();
}

}  // namespace vehicle
