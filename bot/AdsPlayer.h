#pragma once

#include <cstdint>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"

namespace bot {

/// Closes full-screen ads as a player would: once the ad's close control shows (after the
/// interstitial's wait, or the rewarded ad's countdown), it looks for a moment and clicks it.
class AdsPlayer : public AreaPlayer {
public:
    bool Bind(engine::Runtime& rt) override;
    bool Play(engine::Runtime& rt, Hands& hands) override;

    /// Full-screen ads closed so far.
    int Closed() const { return closed_; }

    /// Frames the bot looks at a close control before it clicks.
    static constexpr std::uint64_t kLookFrames = 20;

private:
    engine::Ref<engine::SceneObject> close_;
    ControlRef closeButton_;
    std::uint64_t seenSince_ = 0;
    int closed_ = 0;
};

}  // namespace bot
