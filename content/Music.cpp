#include "content/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "game/flow/BackgroundMusic.h"

namespace content {
namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

double Hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A loop being written: notes that run past its end carry on from its start, so the loop
// point has no seam.
class Score {
public:
    Score(float tempo, int bars)
        : beat_(60.0 / tempo),
          samples_(static_cast<std::size_t>(std::lround(bars * 4 * beat_ * kRate)), 0.0f) {}

    double Beat() const { return beat_; }
    std::vector<float>& Samples() { return samples_; }

    void Add(double seconds, float value) {
        const auto n = static_cast<std::int64_t>(samples_.size());
        auto i = static_cast<std::int64_t>(std::lround(seconds * kRate)) % n;
        if (i < 0) i += n;
        samples_[static_cast<std::size_t>(i)] += value;
    }
    // Adds `value(t)` for t from 0 to `length` seconds from `start`.
    template <class Fn>
    void Render(double start, double length, Fn&& value) {
        const auto n = static_cast<std::int64_t>(samples_.size());
        const auto first = static_cast<std::int64_t>(std::lround(start * kRate));
        const auto count = static_cast<std::int64_t>(std::ceil(length * kRate));
        for (std::int64_t k = 0; k < count; ++k) {
            std::int64_t i = (first + k) % n;
            if (i < 0) i += n;
            samples_[static_cast<std::size_t>(i)] += value(static_cast<double>(k) / kRate);
        }
    }

private:
    double beat_;
    std::vector<float> samples_;
};

// A one-cycle sine, read with linear steps: a voice needs a few partials per sample, and a
// table read is far cheaper than the library's sine.
class Sine {
public:
    Sine() {
        for (int i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(kTau * i / kSize));
    }
    float operator()(double cycles) const {
        const double f = (cycles - std::floor(cycles)) * kSize;
        const auto i = static_cast<int>(f);
        const auto frac = static_cast<float>(f - i);
        return table_[i] + (table_[i + 1] - table_[i]) * frac;
    }

private:
    static constexpr int kSize = 4096;
    float table_[kSize + 1];
};

const Sine& SineTable() {
    static const Sine sine;
    return sine;
}

// How a pitched voice sounds: the strength of its first partials, its envelope, and a second
// oscillator a few cents off for warmth.
struct Tone {
    std::array<float, 6> partials{1.0f};
    float attack = 0.01f;
    float decay = 0.3f;
    float sustain = 0.6f;
    float release = 0.2f;
    // Upper partials fade this much faster each (a plucked string, a bell).
    float brightFade = 0.0f;
    float detuneCents = 0.0f;
};

float Envelope(const Tone& tone, double t, double held) {
    float level;
    if (t < tone.attack) {
        level = static_cast<float>(t / tone.attack);
    } else {
        level = tone.sustain + (1.0f - tone.sustain) *
                                   static_cast<float>(std::exp(-(t - tone.attack) / tone.decay));
    }
    if (t > held) level *= static_cast<float>(std::exp(-(t - held) / tone.release));
    return level;
}

void Note(Score& score, double beat, double beats, int midi, float gain, const Tone& tone) {
    const Sine& sine = SineTable();
    const double hz = Hz(midi);
    const double held = beats * score.Beat();
    const double detune = std::pow(2.0, tone.detuneCents / 1200.0);
    // Partials above half the sample rate would fold back as noise.
    int partials = 0;
    for (int p = 0; p < static_cast<int>(tone.partials.size()); ++p) {
        if (tone.partials[static_cast<std::size_t>(p)] != 0.0f && hz * (p + 1) < kRate * 0.45)
            partials = p + 1;
    }
    score.Render(beat * score.Beat(), held + 5.0 * tone.release, [&](double t) {
        float v = 0.0f;
        for (int p = 0; p < partials; ++p) {
            const float a = tone.partials[static_cast<std::size_t>(p)];
            if (a == 0.0f) continue;
            const float fade = tone.brightFade > 0.0f
                                   ? static_cast<float>(std::exp(-tone.brightFade * p * t))
                                   : 1.0f;
            const double cycles = hz * (p + 1) * t;
            float s = sine(cycles);
            if (tone.detuneCents != 0.0f) s = 0.5f * (s + sine(cycles * detune));
            v += a * fade * s;
        }
        return gain * Envelope(tone, t, held) * v;
    });
}

// A small seeded generator, so the drums are the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_;
};

// A bass drum: a sine falling from a thump to a low boom.
void Kick(Score& score, double beat, float gain) {
    const Sine& sine = SineTable();
    double cycles = 0.0;
    score.Render(beat * score.Beat(), 0.35, [&](double t) {
        cycles += (48.0 + 90.0 * std::exp(-t / 0.035)) / kRate;
        return gain * static_cast<float>(std::exp(-t / 0.14)) * sine(cycles);
    });
}

// Noise with its low end taken off: a hi-hat when short, a snare's rattle with a tone beneath.
void Hat(Score& score, Noise& noise, double beat, float gain, float seconds) {
    float last = 0.0f;
    score.Render(beat * score.Beat(), seconds * 5.0, [&](double t) {
        const float white = noise.Next();
        const float high = white - last;
        last = white;
        return gain * static_cast<float>(std::exp(-t / seconds)) * high;
    });
}

void Snare(Score& score, Noise& noise, double beat, float gain) {
    const Sine& sine = SineTable();
    float band = 0.0f;
    score.Render(beat * score.Beat(), 0.3, [&](double t) {
        band += 0.35f * (noise.Next() - band);
        const float body = 0.6f * sine(185.0 * t) * static_cast<float>(std::exp(-t / 0.04));
        return gain * (static_cast<float>(std::exp(-t / 0.07)) * band + body);
    });
}

// A soft brush on a snare: noise that swells and fades.
void Brush(Score& score, Noise& noise, double beat, float gain) {
    float band = 0.0f;
    score.Render(beat * score.Beat(), 0.4, [&](double t) {
        band += 0.2f * (noise.Next() - band);
        const float swell = static_cast<float>(std::min(t / 0.03, 1.0) * std::exp(-t / 0.09));
        return gain * swell * band;
    });
}

// A struck length of steel: a few partials that are not quite harmonic, ringing on.
void Clank(Score& score, double beat, int midi, float gain) {
    const Sine& sine = SineTable();
    const double hz = Hz(midi);
    score.Render(beat * score.Beat(), 0.9, [&](double t) {
        const float ring = static_cast<float>(std::exp(-t / 0.18));
        const float v = sine(hz * t) + 0.45f * sine(hz * 2.01 * t) * ring +
                        0.25f * sine(hz * 3.03 * t) * ring * ring;
        return gain * static_cast<float>(std::min(t / 0.002, 1.0)) * ring * v;
    });
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float x : s) m = std::max(m, std::abs(x));
    if (m <= 0.0f) return;
    for (float& x : s) x *= peak / m;
}

struct Chord {
    int bass;
    std::array<int, 4> tones;  // low to high; the pad plays the first three
};

// --- the menu's loop -------------------------------------------------------------------------

void WriteMenu(engine::AudioClip& clip, float tempo, int bars) {
    Score score(tempo, bars);
    Noise noise(0x4d454e55u);
    // C, A minor, F, G; then C, E minor, F, G back to the top.
    const std::array<Chord, 8> chords = {{{48, {60, 64, 67, 72}},
                                          {45, {57, 60, 64, 69}},
                                          {41, {57, 60, 65, 69}},
                                          {43, {55, 59, 62, 67}},
                                          {48, {60, 64, 67, 72}},
                                          {40, {55, 59, 64, 67}},
                                          {41, {57, 60, 65, 69}},
                                          {43, {55, 59, 62, 67}}}};
    Tone pad;
    pad.partials = {1.0f, 0.3f, 0.12f, 0.04f, 0.0f, 0.0f};
    pad.attack = 0.45f;
    pad.decay = 1.0f;
    pad.sustain = 0.8f;
    pad.release = 0.5f;
    pad.detuneCents = 6.0f;
    Tone bass;
    bass.partials = {1.0f, 0.45f, 0.15f, 0.0f, 0.0f, 0.0f};
    bass.attack = 0.01f;
    bass.decay = 0.35f;
    bass.sustain = 0.45f;
    bass.release = 0.12f;
    // An electric piano for the broken chords, a bell for the tune.
    Tone keys;
    keys.partials = {1.0f, 0.5f, 0.2f, 0.1f, 0.0f, 0.0f};
    keys.attack = 0.004f;
    keys.decay = 0.25f;
    keys.sustain = 0.15f;
    keys.release = 0.2f;
    keys.brightFade = 3.0f;
    Tone bell;
    bell.partials = {1.0f, 0.0f, 0.3f, 0.0f, 0.12f, 0.0f};
    bell.attack = 0.006f;
    bell.decay = 0.6f;
    bell.sustain = 0.3f;
    bell.release = 0.35f;
    bell.brightFade = 2.0f;

    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar % 8)];
        const double at = bar * 4.0;
        for (int i = 0; i < 3; ++i)
            Note(score, at, 3.8, c.tones[static_cast<std::size_t>(i)], 0.09f, pad);
        Note(score, at, 1.5, c.bass, 0.32f, bass);
        Note(score, at + 2.0, 1.0, c.bass, 0.28f, bass);
        Note(score, at + 3.0, 0.9, c.bass + 7, 0.24f, bass);
        // Broken chords in eighths, up and back down.
        static constexpr std::array<int, 8> kUpAndDown = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            Note(score, at + 0.5 * e, 0.45, c.tones[static_cast<std::size_t>(kUpAndDown[e])] + 12,
                 e % 2 == 0 ? 0.07f : 0.05f, keys);
        }
        Brush(score, noise, at + 1.0, 0.05f);
        Brush(score, noise, at + 3.0, 0.05f);
    }
    // The tune: beat, length, pitch, bar by bar over the eight chords.
    struct Sung {
        double beat, beats;
        int midi;
    };
    static constexpr Sung kTune[] = {
        {0, 2, 76},    {2, 1, 74},      {3, 1, 72},                      // C
        {4, 1.5, 76},  {5.5, 0.5, 74},  {6, 1, 72},    {7, 1, 69},       // A minor
        {8, 1, 69},    {9, 1, 72},      {10, 1.5, 77}, {11.5, 0.5, 76},  // F
        {12, 3, 74},                                                     // G
        {16, 1.5, 79}, {17.5, 0.5, 76}, {18, 1, 79},   {19, 1, 81},      // C
        {20, 2, 79},   {22, 1, 76},     {23, 1, 74},                     // E minor
        {24, 1, 72},   {25, 1, 74},     {26, 1, 76},   {27, 1, 77},      // F
        {28, 2, 74},   {30, 1, 71},     {31, 1, 74},                     // G
    };
    for (const Sung& n : kTune) Note(score, n.beat, n.beats, n.midi, 0.2f, bell);

    clip.samples = std::move(score.Samples());
    Normalise(clip.samples, 0.45f);
}

// --- the factory's loop ----------------------------------------------------------------------

void WriteFactory(engine::AudioClip& clip, float tempo, int bars) {
    Score score(tempo, bars);
    Noise noise(0x46414354u);
    // A minor, F, C, G; A minor, F, G, G.
    const std::array<Chord, 8> chords = {{{45, {69, 72, 76, 81}},
                                          {41, {65, 69, 72, 77}},
                                          {48, {67, 72, 76, 79}},
                                          {43, {67, 71, 74, 79}},
                                          {45, {69, 72, 76, 81}},
                                          {41, {65, 69, 72, 77}},
                                          {43, {67, 71, 74, 79}},
                                          {43, {67, 71, 74, 79}}}};
    Tone bass;
    bass.partials = {1.0f, 0.55f, 0.33f, 0.2f, 0.12f, 0.07f};
    bass.attack = 0.004f;
    bass.decay = 0.12f;
    bass.sustain = 0.35f;
    bass.release = 0.04f;
    bass.brightFade = 6.0f;
    Tone pluck;
    pluck.partials = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f};
    pluck.attack = 0.003f;
    pluck.decay = 0.14f;
    pluck.sustain = 0.1f;
    pluck.release = 0.08f;
    pluck.brightFade = 5.0f;
    Tone pad;
    pad.partials = {1.0f, 0.25f, 0.1f, 0.0f, 0.0f, 0.0f};
    pad.attack = 0.6f;
    pad.decay = 1.0f;
    pad.sustain = 0.8f;
    pad.release = 0.4f;
    pad.detuneCents = 8.0f;
    Tone lead;
    lead.partials = {1.0f, 0.4f, 0.25f, 0.1f, 0.05f, 0.0f};
    lead.attack = 0.02f;
    lead.decay = 0.4f;
    lead.sustain = 0.55f;
    lead.release = 0.15f;
    lead.detuneCents = 4.0f;

    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar % 8)];
        const double at = bar * 4.0;
        for (int i = 0; i < 3; ++i)
            Note(score, at, 3.8, c.tones[static_cast<std::size_t>(i)] - 12, 0.05f, pad);
        // The bass pulses in eighths, jumping an octave before the next bar.
        for (int e = 0; e < 8; ++e) {
            Note(score, at + 0.5 * e, 0.3, c.bass + (e == 6 ? 12 : 0), e % 2 == 0 ? 0.3f : 0.22f,
                 bass);
        }
        // The riff: chord tones on the eighths, with two rests.
        static constexpr std::array<int, 8> kRiff = {0, -1, 2, 1, -1, 2, 3, 2};
        for (int e = 0; e < 8; ++e) {
            if (kRiff[e] < 0) continue;
            Note(score, at + 0.5 * e, 0.35, c.tones[static_cast<std::size_t>(kRiff[e])], 0.11f,
                 pluck);
        }
        for (int b = 0; b < 4; ++b) Kick(score, at + b, 0.5f);
        Snare(score, noise, at + 1.0, 0.2f);
        Snare(score, noise, at + 3.0, 0.2f);
        for (int e = 0; e < 8; ++e)
            Hat(score, noise, at + 0.5 * e + 0.25, e % 2 ? 0.06f : 0.04f, 0.02f);
        // A hammer on the line every other bar.
        if (bar % 2 == 1) Clank(score, at + 3.5, 81, 0.1f);
    }
    struct Sung {
        double beat, beats;
        int midi;
    };
    // Over the second four bars, a tune above the riff.
    static constexpr Sung kTune[] = {
        {16, 2, 81}, {18, 1, 79}, {19, 1, 76},  // A minor
        {20, 3, 77}, {23, 1, 76},               // F
        {24, 2, 74}, {26, 1, 76}, {27, 1, 79},  // G
        {28, 2, 79}, {30, 2, 74},               // G
    };
    for (const Sung& n : kTune) Note(score, n.beat, n.beats, n.midi, 0.16f, lead);

    clip.samples = std::move(score.Samples());
    Normalise(clip.samples, 0.45f);
}

MusicLoop MakeLoop(const char* name, float tempo, int bars, std::array<int, 7> scale,
                   void (*write)(engine::AudioClip&, float, int)) {
    MusicLoop loop;
    loop.tempo = tempo;
    loop.bars = bars;
    loop.scale = scale;
    loop.clip = std::make_shared<engine::AudioClip>();
    loop.clip->name = name;
    loop.clip->sampleRate = kRate;
    const long samples = std::lround(bars * 4 * (60.0 / tempo) * kRate);
    loop.clip->length = static_cast<float>(samples) / kRate;
    loop.clip->synthesise = [write, tempo, bars](engine::AudioClip& clip) {
        write(clip, tempo, bars);
    };
    return loop;
}

}  // namespace

const MusicLoop& MenuMusic() {
    static const MusicLoop loop =
        MakeLoop("menu music", 96.0f, 8, {0, 2, 4, 5, 7, 9, 11}, &WriteMenu);
    return loop;
}

const MusicLoop& FactoryMusic() {
    static const MusicLoop loop =
        MakeLoop("factory music", 112.0f, 8, {9, 11, 0, 2, 4, 5, 7}, &WriteFactory);
    return loop;
}

void AddBackgroundMusic(engine::Runtime& rt, const MusicLoop& loop) {
    engine::SceneObject& o = rt.CreateObject("Music");
    auto& source = o.AddComponent<engine::SoundSource>();
    source.clip = loop.clip;
    source.loop = true;
    source.channel = engine::SoundChannel::Music;
    // Under the effects: the arms' motors and the welding must still be heard over it.
    source.volume = 0.5f;
    o.AddComponent<game::BackgroundMusic>();
}

}  // namespace content
