#pragma once

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"

namespace engine {
class PanelGroup;
}

namespace bot {

/// Brings the arm's sticks back: when the gameplay screen shows its CONTROLS toggle (an arm
/// has control) and it takes clicks, but the arm's sticks were switched off with it, it
/// presses CONTROLS after a short look, as a player who wants to steer would. Elsewhere it
/// leaves the screen alone.
class ArmControlsPlayer : public AreaPlayer {
public:
    /// Finds the gameplay manager's arm-controls panel and the CONTROLS toggle.
    bool Bind(engine::Runtime& rt) override;
    /// Presses CONTROLS while the toggle shows and the sticks do not.
    bool Play(engine::Runtime& rt, Hands& hands) override;

private:
    engine::Ref<engine::PanelGroup> panel_;
    ControlRef toggle_;
    int hiddenFrames_ = 0;
};

}  // namespace bot
