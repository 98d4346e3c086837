#pragma once

#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/ArmSteering.h"
#include "engine/core/Ref.h"

namespace game {
class CarParts;
class CraneControls;
class GamePlayManager;
class Pickables;
class RobotTriggerScript;
}  // namespace game

namespace bot {

/// Fits parts with a robot arm's gripper: steers the arm that has control (and a gripper) onto
/// the part on offer until the tool head holds it, then carries it to the open slot of the
/// same name until it is fitted. Elsewhere it leaves the controls alone.
class FittingPlayer : public AreaPlayer {
public:
    /// Finds the arms with their tool heads, the loose parts and the slots.
    bool Bind(engine::Runtime& rt) override;
    /// Steers the arm in control; stale when the manager changed.
    bool Play(engine::Runtime& rt, Hands& hands) override;

private:
    struct Arm {
        engine::Ref<game::CraneControls> controls;
        engine::Ref<game::RobotTriggerScript> head;
        ArmSticks sticks;
    };
    engine::Ref<game::GamePlayManager> manager_;
    std::vector<Arm> arms_;
    std::vector<engine::Ref<game::Pickables>> parts_;
    std::vector<engine::Ref<game::CarParts>> slots_;
    const game::CraneControls* steering_ = nullptr;
    ArmDetour detour_;
};

}  // namespace bot
