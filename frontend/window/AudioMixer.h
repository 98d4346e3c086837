#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Object.h"
#include "engine/scene/Runtime.h"

namespace frontend {

/// Plays the scene's sound sources on the audio device. Once a frame it follows every playing
/// source and tops the device's queue up with the mix of their clips, a little ahead of the
/// real clock; a source that stops is cut at once.
class AudioMixer {
public:
    /// One clip being played, as the mixer follows it.
    struct Voice {
        std::shared_ptr<const engine::AudioClip> clip;
        /// Seconds into the clip of the next sample to mix.
        double position = 0.0;
        float volume = 1.0f;
        bool loop = false;
        /// Set once a clip that does not loop has run out.
        bool finished = false;
        /// Playback rate, as the source's pitch.
        float pitch = 1.0f;
        /// Its source's channel; a channel the player turned off is mixed at no volume.
        engine::SoundChannel channel = engine::SoundChannel::Effects;
    };

    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Opens the default audio device; false with the reason when there is none (the game
    /// then runs silent).
    bool Open(std::string* error);
    bool IsOpen() const { return device_ != 0; }
    int SampleRate() const { return rate_; }

    /// Follows the playing sources and queues what the device needs until the next frame: the
    /// channels the runtime's audio channels have on, at the master volume.
    void Update(engine::Runtime& rt, const std::vector<engine::SoundSource*>& sources,
                float frameSeconds);
    /// The master volume, 0 (silent) to 1 (as the clips were made).
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    /// The loudest sample queued to the device since it was opened (0: nothing was heard).
    float Peak() const { return peak_; }
    /// Samples queued to the device since it was opened.
    std::uint64_t Queued() const { return queuedSamples_; }

    /// Adds `count` samples at `rate` of every voice into `out` (which it does not clear),
    /// advancing their positions; linear interpolation between the clip's own samples.
    static void MixInto(std::vector<Voice>& voices, float* out, int count, int rate);

private:
    // Which source a voice plays, and where that source said it was when last seen.
    struct Followed {
        engine::Handle source;
        float lastPosition = 0.0f;
        double lastSeen = 0.0;
        bool seen = false;
    };

    void Follow(engine::Runtime& rt, const std::vector<engine::SoundSource*>& sources);

    std::uint32_t device_ = 0;
    int rate_ = 48000;
    float volume_ = 1.0f;
    float peak_ = 0.0f;
    std::uint64_t queuedSamples_ = 0;
    std::vector<Voice> voices_;  // index by index with followed_
    std::vector<Followed> followed_;
    std::vector<float> buffer_;
    std::vector<char> alive_;  // per voice, this frame; kept to reuse its storage
};

}  // namespace frontend
