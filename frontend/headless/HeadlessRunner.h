#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/scene/Runtime.h"

namespace frontend {

struct HeadlessOptions {
    /// Scene to start by name; empty: the scene at `buildIndex`.
    std::string scene;
    int buildIndex = 0;
    /// Selected level index written before the scene starts, as the main menu would.
    std::optional<int> level;
    std::uint64_t frames = 600;
    float frameTime = 1.0f / 60.0f;
    std::string inputPath;
    std::string dumpPath;
    std::uint32_t seed = 1;
    std::string dataDir;
    /// The bot plays, after the input script's commands of each frame.
    bool autoplay = false;
    /// With `autoplay`: the bot plays with pointer presses at screen positions alone (its
    /// touch hands), and the run stops with exit code 1 when what it needs is not on screen.
    bool touch = false;
    /// Show each station's controls overlay the first time it plays.
    bool controlsHelp = false;
    /// Called after each frame with its number (1 = the first), before the next frame's input;
    /// tests watch a run through it.
    std::function<void(engine::Runtime&, std::uint64_t)> afterFrame;
};

/// The closing lines of a run: the scene, frames and game time, then every text on screen.
void PrintSummary(engine::Runtime& rt, std::ostream& out);

/// Runs the game with no window: fixed frame time, scripted input, a JSON dump at the end,
/// a short summary on `out`. Returns the process exit code (2 for bad arguments or a
/// malformed script, before anything runs; 1 when the touch bot gave up).
int RunHeadless(const HeadlessOptions& options,
                const std::function<void(engine::Runtime&)>& registerScenes, std::ostream& out);

}  // namespace frontend
