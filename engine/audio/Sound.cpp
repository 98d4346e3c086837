/*
 * Builds clips and tracks their playback without a per-frame update: Play stamps the real clock,
 * and the queries work out state from the time elapsed since. Samples play no part in that timing.
 */
#include "engine/audio/Sound.h"

#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float seconds, float hz,
                                           float volume) {
    auto clip = Silent(std::move(name), seconds);
    const int n = static_cast<int>(seconds * static_cast<float>(clip->sampleRate));
    // Clamped because a negative count cast to size_t would ask for a huge buffer; 0.5 s at 22050
    // gives 11025 samples.
    clip->samples.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(clip->sampleRate);
        // Falls from 1 to about 0.05 (e^-3) at the clip's end, whatever its length.
        const float fade = std::exp(-3.0f * t / std::max(seconds, 1e-3f));
        clip->samples[static_cast<std::size_t>(i)] =
            volume * fade * std::sin(2.0f * 3.14159265f * hz * t);
    }
    return clip;
}

void AudioClip::EnsureSamples() {
    if (!synthesise) return;
    // Taken first, so a synthesiser that throws is not run again on every frame.
    const std::function<void(AudioClip&)> make = std::move(synthesise);
    // A moved-from std::function has an unspecified state, so only this makes the check above
    // reliable.
    synthesise = nullptr;
    make(*this);
}

void SoundSource::OnCreate() {
    if (playOnCreate) Play();
}

void SoundSource::OnDisable() {
    playing_ = false;
}

void SoundSource::Play() {
    if (!clip) return;
    playing_ = true;
    // Playing again while still sounding restarts from zero.
    startedAt_ = GetRuntime().RealTime();
}

void SoundSource::Stop() {
    playing_ = false;
}

bool SoundSource::IsPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    // playing_ stays true after a clip runs out; the clock decides.
    return GetRuntime().RealTime() - startedAt_ < static_cast<double>(clip->length);
}

float SoundSource::PlaybackPosition() const {
    if (!IsPlaying()) return 0.0f;
    const double t = GetRuntime().RealTime() - startedAt_;
    // A 2 s loop reads 1 at 5 s; zero length would make fmod return NaN.
    return loop && clip->length > 0.0f ? static_cast<float>(std::fmod(t, clip->length))
                                       : static_cast<float>(t);
}

}  // namespace engine
