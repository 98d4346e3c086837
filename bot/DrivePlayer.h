#pragma once

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
namespace game {
class Level7;
}

namespace bot {

/// Drives the test drive: holds the on-screen accelerator, steers with the on-screen steering
/// buttons towards the finish, and brakes to a stop once the drive is over. A car that stays
/// stopped while it is driven on (against a barrier, facing the wrong way) backs up a while on
/// the brake, steering the other way, before driving on.
class DrivePlayer : public AreaPlayer {
public:
    /// Finds the running test-drive level, its driving buttons and the finish.
    bool Bind(engine::Runtime& rt) override;
    /// Presses and lets go of the driving buttons.
    bool Play(engine::Runtime& rt, Hands& hands) override;
    /// Lets go of every driving button.
    void Release(engine::Runtime& rt, Hands& hands) override;

private:
    enum Button { Accelerate, Brake, Left, Right, kButtons };
    void Set(engine::Runtime& rt, Hands& hands, Button b, bool held);

    engine::Ref<game::Level7> level_;
    engine::Ref<engine::SceneObject> finish_;
    ControlRef buttons_[kButtons];
    bool held_[kButtons] = {};
    int stalledFrames_ = 0;
    int backingFrames_ = 0;
};

}  // namespace bot
