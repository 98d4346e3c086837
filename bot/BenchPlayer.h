#pragma once

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"

namespace game {
class Level6;
}

namespace bot {

/// Runs the engine test bench: moves the fuel and air sliders in turn, a step at a time, towards
/// a rich and airy mixture, until the bench has passed.
class BenchPlayer : public AreaPlayer {
public:
    /// Finds the running test-bench level and its two sliders.
    bool Bind(engine::Runtime& rt) override;
    /// Moves a slider every few frames while the bench runs.
    bool Play(engine::Runtime& rt, Hands& hands) override;

private:
    engine::Ref<game::Level6> level_;
    ControlRef fuel_;
    ControlRef air_;
    int frames_ = 0;
    int moves_ = 0;
};

}  // namespace bot
