#include "content/stations/StationSounds.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace content {
namespace {

constexpr int kRate = 22050;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A small seeded generator, so the clips are the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 1u : seed) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_;
};

std::shared_ptr<engine::AudioClip> Empty(const char* name, int samples) {
    auto clip = engine::AudioClip::Silent(name, static_cast<float>(samples) / kRate);
    clip->sampleRate = kRate;
    clip->samples.assign(static_cast<std::size_t>(samples), 0.0f);
    return clip;
}

// Blends the last `n` samples into the first ones so the loop point has no click.
void SealLoop(std::vector<float>& s, std::size_t n) {
    if (s.size() < 2 * n) return;
    const std::size_t tail = s.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(n);
        s[i] = s[i] * w + s[tail + i] * (1.0f - w);
    }
    s.resize(tail);
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float x : s) m = std::max(m, std::abs(x));
    if (m <= 0.0f) return;
    for (float& x : s) x *= peak / m;
}

std::shared_ptr<engine::AudioClip> MakeSprayHiss() {
    const int fade = kRate / 20;
    auto clip = Empty("spray hiss", kRate * 2 + fade);
    std::vector<float>& s = clip->samples;
    Noise noise(0x5eed5u);
    // White noise through a gentle high-pass (the hiss) and a touch of low band-pass (the air
    // rushing), its level fluttering a few times a second as a spray gun's does.
    float low = 0.0f;
    float prev = 0.0f;
    float band = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float white = noise.Next();
        low += 0.08f * (white - low);
        const float high = white - prev * 0.92f;
        prev = white;
        band += 0.25f * (low - band);
        const float flutter =
            0.85f + 0.1f * std::sin(kTau * 7.0f * t) + 0.05f * std::sin(kTau * 13.0f * t);
        s[i] = flutter * (0.7f * high + 0.6f * band);
    }
    SealLoop(s, static_cast<std::size_t>(fade));
    Normalise(s, 0.35f);
    clip->length = static_cast<float>(s.size()) / kRate;
    return clip;
}

}  // namespace

std::shared_ptr<engine::AudioClip> SprayHiss() {
    // Made once: every load of the gameplay scene builds the paint booth, and two seconds of
    // filtered noise cost more than the rest of its building.
    static const std::shared_ptr<engine::AudioClip> hiss = MakeSprayHiss();
    return hiss;
}

std::shared_ptr<engine::AudioClip> EngineLoop(float firingHz) {
    const int cycles = std::max(1, static_cast<int>(std::round(firingHz * 0.6f)));
    const float period = 1.0f / firingHz;
    const int n = static_cast<int>(std::round(cycles * period * kRate));
    auto clip = Empty("engine", n);
    std::vector<float>& s = clip->samples;
    Noise noise(static_cast<std::uint32_t>(firingHz * 1000.0f) + 7u);
    // Each ignition is a decaying pulse rich in low harmonics; their strengths wander a little
    // from cycle to cycle, which is what makes an engine sound like one and not like a tone.
    std::vector<float> strength(static_cast<std::size_t>(cycles));
    for (float& x : strength) x = 0.8f + 0.2f * noise.Next();
    float rumble = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float phase = std::fmod(t, period) / period;  // 0..1 within the firing cycle
        const int cycle = std::min(cycles - 1, static_cast<int>(t / period));
        const float pulse = std::exp(-phase * 6.0f) * strength[static_cast<std::size_t>(cycle)];
        // The harmonics from the fundamental's sine and cosine: the bank is made when the
        // first engine is, and five sines a sample were most of the cost.
        const float s1 = std::sin(kTau * phase);
        const float c1 = std::cos(kTau * phase);
        const float sq = s1 * s1;
        const float s2 = 2.0f * s1 * c1;
        const float s3 = s1 * (3.0f - 4.0f * sq);
        const float s5 = s1 * (5.0f - 20.0f * sq + 16.0f * sq * sq);
        const float body = s1 + 0.5f * s2 + 0.25f * s3 + 0.12f * s5;
        rumble += 0.02f * (noise.Next() - rumble);
        s[static_cast<std::size_t>(i)] = pulse * body + 1.5f * rumble + 0.03f * noise.Next();
    }
    Normalise(s, 0.4f);
    return clip;
}

const EngineBank& EngineSounds() {
    static const EngineBank bank = [] {
        EngineBank b;
        // A four-cylinder four-stroke fires twice per revolution: RPM / 30 ignitions a second.
        for (float rpm : {800.0f, 1500.0f, 2500.0f, 3800.0f, 6000.0f}) {
            b.firingHz.push_back(rpm / 30.0f);
            b.loops.push_back(EngineLoop(rpm / 30.0f));
        }
        return b;
    }();
    return bank;
}

}  // namespace content
