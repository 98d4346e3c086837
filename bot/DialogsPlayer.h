#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"
#include "engine/ui/Controls.h"

namespace bot {

/// Answers the level dialogs: when a dialog's buttons show, it reads their labels and, after
/// a short look, clicks the one a player going on through the game would (next, continue, not
/// now for the rating, revive, resume, home, restart, in that order of choice), by object path
/// through the UI event layer.
class DialogsPlayer : public AreaPlayer {
public:
    /// Finds the dialogs' buttons whose labels it knows, once per scene with a dialog manager.
    bool Bind(engine::Runtime& rt) override;
    /// Clicks the most wanted shown button once it has been in view for half a second.
    bool Play(engine::Runtime& rt, Hands& hands) override;

    /// Labels of the buttons clicked so far, in order.
    const std::vector<std::string>& Clicked() const { return clicked_; }

private:
    struct Choice {
        engine::Ref<engine::Button> button;
        ControlRef control;
        const std::string* label = nullptr;
    };

    std::vector<Choice> choices_;  // most wanted first
    const Choice* seen_ = nullptr;
    std::uint64_t seenSince_ = 0;
    std::vector<std::string> clicked_;
};

}  // namespace bot
