#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {

/// What a sound source plays as: the background music, or one of the game's effects (every
/// other sound). The player turns each on or off as a whole (AudioChannels).
enum class SoundChannel { Effects, Music };

/// Which channels are heard; the game sets them from the player's settings, the window's mixer
/// follows them. Both on until the game says otherwise.
struct AudioChannels {
    bool musicOn = true;
    bool effectsOn = true;

    bool Audible(SoundChannel channel) const {
        return channel == SoundChannel::Music ? musicOn : effectsOn;
    }
};

/// A sound asset: a length in seconds and its samples (mono, synthesised at start).
struct AudioClip {
    std::string name;
    float length = 0.0f;
    int sampleRate = 22050;
    std::vector<float> samples;
    /// Fills `samples` the first time they are asked for (EnsureSamples), for long clips that
    /// only the window plays: a headless run needs the length alone and never pays for them.
    std::function<void(AudioClip&)> synthesise;

    /// Runs `synthesise` once when the samples are still to be made.
    void EnsureSamples();

    /// A clip of `seconds` with no samples (headless runs and tests need only the length).
    static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);
    /// A clip synthesised from a tone: `hz` with an exponential fade, for cues and motors.
    static std::shared_ptr<AudioClip> Tone(std::string name, float seconds, float hz,
                                           float volume = 0.5f);
};

/// Plays one clip at a time. It counts as playing from Play until its clip's length has
/// passed on the real clock (forever when looping), or until Stop.
class SoundSource : public Component {
public:
    AssetRef<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    /// Music or an effect; the player mutes each channel as a whole.
    SoundChannel channel = SoundChannel::Effects;
    /// Playback rate of the clip: 1 as made, 2 an octave up and twice as fast (0.1 to 8). It
    /// changes only what is heard: IsPlaying and the position keep to the real clock.
    float pitch = 1.0f;
    bool playOnCreate = false;

    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Seconds into the clip (real clock), 0 when stopped.
    float PlaybackPosition() const;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0.0;
};

}  // namespace engine
