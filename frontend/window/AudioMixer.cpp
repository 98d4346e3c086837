/*
 * Mixes the clips of the playing sound sources in software into one mono float stream and feeds it
 * to an SDL audio queue. Once a frame Update has Follow bring voices_ and followed_ into line with
 * the sources, then has MixInto render just enough samples to refill the queue. The two vectors
 * share their indices, so they are grown and compacted together. Until Open succeeds device_ is 0,
 * and both Update and the destructor do nothing.
 */
#include "frontend/window/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {

// How far ahead of the real clock the queue is kept: enough to ride out a slow frame, short
// enough that a cue still sounds with its button press.
constexpr double kLeadSeconds = 0.05;
// Caps the lead after a long frame: a frame of one second asks for 0.25 s of queued sound, not
// 1.05 s.
constexpr double kMaxQueuedSeconds = 0.25;
// A source whose position jumps back by more than this was played again from the start.
constexpr double kRestartSlack = 0.05;

}  // namespace

AudioMixer::~AudioMixer() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioMixer::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // The callback stays null, which SDL requires of a device fed through SDL_QueueAudio.
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes; the mixer only ever writes mono floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        *error = SDL_GetError();
        // Undone here because the destructor shuts the subsystem down only when a device was
        // opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    // SDL opens a device paused, so queued samples would not play without this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioMixer::Follow(engine::Runtime& rt, const std::vector<engine::SoundSource*>& sources) {
    const double now = rt.RealTime();
    std::vector<char>& alive = alive_;
    alive.assign(voices_.size(), 0);
    const engine::AudioChannels& channels = rt.Audio();
    for (engine::SoundSource* s : sources) {
        if (!s->IsActiveAndEnabled() || !s->IsPlaying()) continue;
        const std::shared_ptr<engine::AudioClip>& clip = s->clip.Shared();
        if (!clip) continue;
        // Long clips (the music) are made when first heard; a channel turned off is not heard.
        const float volume = channels.Audible(s->channel) ? s->volume : 0.0f;
        if (volume > 0.0f) clip->EnsureSamples();
        // Leaving here keeps the alive mark at 0, so a voice already made for this source is
        // dropped below. A muted source whose samples exist passes on with volume 0 and keeps its
        // place in the clip.
        if (clip->samples.empty() || clip->sampleRate <= 0) continue;

        std::size_t i = 0;
        while (i < followed_.size() && !(followed_[i].source == s->GetHandle())) ++i;
        const float observed = s->PlaybackPosition();
        if (i == followed_.size()) {
            voices_.push_back(Voice{clip, observed, volume, s->loop, false, s->pitch, s->channel});
            followed_.push_back(Followed{s->GetHandle(), observed, now, true});
            alive.push_back(1);
            continue;
        }
        Voice& v = voices_[i];
        Followed& f = followed_[i];
        bool restarted = v.clip != clip;
        if (!restarted) {
            const double length = clip->length;
            // How far the source lies behind where it should be by now. Last seen at 2.0 s, 0.016
            // s ago, and now at 0.0 gives 2.016, a restart. In a 3 s loop, 2.99 s followed 0.02 s
            // later by 0.01 s gives 3.0, which wraps to 0; rounding may leave it just under 3
            // instead, so values near the full length are accepted too.
            double back = f.lastPosition + (now - f.lastSeen) - observed;
            if (v.loop && length > 0.0) back = std::fmod(back + length, length);
            restarted = back > kRestartSlack && !(v.loop && back > length - kRestartSlack);
        }
        if (restarted) {
            // Starts over at the source's position with finished cleared. Without a restart the
            // voice's position is left alone, because MixInto has already moved it ahead by what
            // is queued.
            v = Voice{clip, observed, volume, s->loop, false, s->pitch, s->channel};
        }
        v.volume = volume;
        v.channel = s->channel;
        v.loop = s->loop;
        v.pitch = s->pitch;
        f.lastPosition = observed;
        f.lastSeen = now;
        alive[i] = 1;
    }
    // A source that stopped (or went away) is cut at once.
    std::size_t keep = 0;
    // Both vectors are compacted in the same pass and in order, which keeps their indices matched.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!alive[i]) continue;
        voices_[keep] = std::move(voices_[i]);
        followed_[keep] = followed_[i];
        ++keep;
    }
    voices_.resize(keep);
    followed_.resize(keep);
}

void AudioMixer::Update(engine::Runtime& rt, const std::vector<engine::SoundSource*>& sources,
                        float frameSeconds) {
    if (device_ == 0) return;
    Follow(rt, sources);
    const double queued =
        static_cast<double>(SDL_GetQueuedAudioSize(device_)) / sizeof(float) / rate_;
    const double target =
        std::min(static_cast<double>(frameSeconds) + kLeadSeconds, kMaxQueuedSeconds);
    // With a 0.016 s frame and 0.02 s still queued at 48000 Hz, this is (0.066 - 0.02) * 48000 =
    // 2208 samples. A queue already past the target gives zero or less, and the voices do not
    // advance.
    const int count = static_cast<int>((target - queued) * rate_);
    if (count <= 0) return;
    // Zeroed because MixInto adds to what the buffer holds.
    buffer_.assign(static_cast<std::size_t>(count), 0.0f);
    MixInto(voices_, buffer_.data(), count, rate_);
    for (float& x : buffer_) {
        x = std::clamp(x * volume_, -1.0f, 1.0f);
        peak_ = std::max(peak_, std::abs(x));
    }
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(count * sizeof(float)));
    queuedSamples_ += static_cast<std::uint64_t>(count);
}

void AudioMixer::SetVolume(float volume) {
    // std::clamp would let a NaN through, so a volume that is not finite becomes full volume.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioMixer::MixInto(std::vector<Voice>& voices, float* out, int count, int rate) {
    for (Voice& v : voices) {
        if (v.finished || !v.clip || v.clip->samples.empty()) continue;
        const std::vector<float>& samples = v.clip->samples;
        const double clipRate = v.clip->sampleRate;
        const double n = static_cast<double>(samples.size());
        const double pitch = std::isfinite(v.pitch) ? std::clamp(v.pitch, 0.1f, 8.0f) : 1.0f;
        // Clip samples per output sample: a 44100 Hz clip at pitch 2 on a 48000 Hz device steps by
        // 1.8375. The lower pitch bound keeps the step above zero.
        const double step = clipRate / rate * pitch;
        double at = v.position * clipRate;  // in clip samples
        const float volume = std::clamp(v.volume, 0.0f, 1.0f);
        for (int i = 0; i < count; ++i) {
            if (at >= n) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                // Keeps the fraction past the end, so a loop does not drift: 100.5 in a clip of
                // 100 samples goes on at 0.5.
                at = std::fmod(at, n);
            }
            const auto k = static_cast<std::size_t>(at);
            const float frac = static_cast<float>(at - static_cast<double>(k));
            const float a = samples[k];
            // After the last sample a loop blends into its first one, and a single play fades to
            // silence.
            const float b = k + 1 < samples.size() ? samples[k + 1] : (v.loop ? samples[0] : 0.0f);
            out[i] += volume * (a + (b - a) * frac);
            at += step;
        }
        v.position = at / clipRate;
    }
}

}  // namespace frontend
