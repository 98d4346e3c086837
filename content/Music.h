#pragma once

#include <array>
#include <memory>

#include "engine/audio/Sound.h"
#include "engine/scene/Runtime.h"

namespace content {

/// A background loop as it was written: its key and its time, for the scene builders and for
/// the checks that it is music.
struct MusicLoop {
    std::shared_ptr<engine::AudioClip> clip;
    /// Beats a minute, and the number of 4/4 bars before it repeats.
    float tempo = 0.0f;
    int bars = 0;
    /// The pitch classes of its key (0 = C, 1 = C sharp, ...), the notes every voice keeps to.
    std::array<int, 7> scale{};
};

/// The main menu's loop: an unhurried tune in C major over a pad, a bass and soft brushes,
/// 8 bars at 96 beats a minute. Its samples are made the first time the window plays it.
const MusicLoop& MenuMusic();
/// The factory's loop, for the stations and the mission: a driving groove in A minor with a
/// pulsing bass, a plucked riff, drums and a clank of metal every other bar, 8 bars at 112.
const MusicLoop& FactoryMusic();

/// Adds the scene's background music: an object "Music" whose looping sound source plays
/// `loop` on the music channel from the scene's start, under game::BackgroundMusic.
void AddBackgroundMusic(engine::Runtime& rt, const MusicLoop& loop);

}  // namespace content
