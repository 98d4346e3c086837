#pragma once

#include <cstdint>
#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"
#include "game/flow/SettingsScreen.h"

namespace bot {

/// Leaves the settings screen as it found it open (a stray touch on SETTINGS): after a short
/// look it presses BACK, so the screen under it can be played on. It changes no setting.
class SettingsPlayer : public AreaPlayer {
public:
    /// Finds the scene's settings screens (the menu's, the pause dialogs').
    bool Bind(engine::Runtime& rt) override;
    bool Play(engine::Runtime& rt, Hands& hands) override;

private:
    struct Screen {
        engine::Ref<game::SettingsScreen> screen;
        ControlRef back;
    };
    std::vector<Screen> screens_;
    const Screen* seen_ = nullptr;
    std::uint64_t seenSince_ = 0;
};

}  // namespace bot
