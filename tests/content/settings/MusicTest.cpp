// The background loops: made only when the window first plays them, a whole number of bars
// long, seamless at the loop point, and music rather than noise (their sound sits on the notes
// of their key).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/BuildOrder.h"
#include "content/Music.h"
#include "content/stations/StationSounds.h"
#include "engine/audio/Sound.h"
#include "tests/support/SceneFixture.h"

namespace {

class Music : public testing_support::SceneFixture {};

// A headless run plays the loop without its samples; they are made on first demand.
TEST_F(Music, ALoopIsPlayedHeadlessWithoutItsSamplesAndMadeOnFirstDemand) {
    content::RegisterBuildOrder(Rt());
    ASSERT_TRUE(Rt().LoadSceneNow("MainMenu"));
    Frames(30);
    auto* source = Rt().FindPath("Music")->GetComponent<engine::SoundSource>();
    ASSERT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->channel, engine::SoundChannel::Music);
    const std::shared_ptr<engine::AudioClip>& clip = source->clip.Shared();
    ASSERT_EQ(clip, content::MenuMusic().clip);
    EXPECT_TRUE(clip->samples.empty());
    clip->EnsureSamples();
    EXPECT_EQ(clip->samples.size(),
              static_cast<std::size_t>(std::lround(clip->length * clip->sampleRate)));
    clip->EnsureSamples();  // once
    EXPECT_FALSE(clip->synthesise);
}

// Power at `hz` over the whole clip, summed over quarter-second windows (bins of 4 Hz, finer
// than a semitone from 110 Hz up).
double PowerAt(const std::vector<float>& s, int rate, double hz) {
    const std::size_t window = static_cast<std::size_t>(rate / 4);
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double total = 0.0;
    for (std::size_t start = 0; start + window <= s.size(); start += window) {
        double q1 = 0.0, q2 = 0.0;
        for (std::size_t i = 0; i < window; ++i) {
            const double q0 = coeff * q1 - q2 + s[start + i];
            q2 = q1;
            q1 = q0;
        }
        total += q1 * q1 + q2 * q2 - coeff * q1 * q2;
    }
    return total;
}

// How much more the notes of the key sound than the other semitones, from A2 to E6.
double InKeyOverOutOfKey(const engine::AudioClip& clip, const std::array<int, 7>& scale) {
    double in = 0.0, out = 0.0;
    int ins = 0, outs = 0;
    for (int midi = 45; midi <= 88; ++midi) {
        const double p =
            PowerAt(clip.samples, clip.sampleRate, 440.0 * std::pow(2.0, (midi - 69) / 12.0));
        if (std::find(scale.begin(), scale.end(), midi % 12) != scale.end()) {
            in += p;
            ++ins;
        } else {
            out += p;
            ++outs;
        }
    }
    return (in / ins) / (out / outs);
}

TEST(MusicLoops, EachIsAWholeNumberOfBarsSeamlessAndOnTheNotesOfItsKey) {
    // Noise, such as the spray gun's hiss, shows no key at all: what the measure tells apart.
    const std::shared_ptr<engine::AudioClip> hiss = content::SprayHiss();
    EXPECT_LT(InKeyOverOutOfKey(*hiss, content::MenuMusic().scale), 1.5);

    for (const content::MusicLoop* loop : {&content::MenuMusic(), &content::FactoryMusic()}) {
        SCOPED_TRACE(loop->clip->name);
        engine::AudioClip& clip = *loop->clip;
        clip.EnsureSamples();
        const double bars = clip.length / (4.0 * 60.0 / loop->tempo);
        EXPECT_NEAR(bars, loop->bars, 1e-4);
        ASSERT_EQ(clip.samples.size(),
                  static_cast<std::size_t>(std::lround(clip.length * clip.sampleRate)));

        // Loud enough to be heard, never clipped, silent nowhere for long.
        float peak = 0.0f;
        for (float x : clip.samples) peak = std::max(peak, std::abs(x));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.5f);
        const std::size_t beat = static_cast<std::size_t>(clip.sampleRate * 60.0 / loop->tempo);
        for (std::size_t at = 0; at + beat <= clip.samples.size(); at += beat) {
            double energy = 0.0;
            for (std::size_t i = at; i < at + beat; ++i)
                energy += clip.samples[i] * clip.samples[i];
            ASSERT_GT(std::sqrt(energy / beat), 0.02) << "a silent beat at sample " << at;
        }

        // The step from the last sample to the first is no bigger than the steps inside.
        std::vector<float> steps;
        for (std::size_t i = 1; i < clip.samples.size(); ++i)
            steps.push_back(std::abs(clip.samples[i] - clip.samples[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), typical);

        EXPECT_GT(InKeyOverOutOfKey(clip, loop->scale), 5.0);
    }
}

}  // namespace
