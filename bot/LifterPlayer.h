#pragma once

#include <array>
#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine
namespace game {
class CarParts;
class CarPartsController;
class CraneLifterScript;
class GamePlayManager;
class Pickables;
}  // namespace game

namespace bot {

/// Drives the chain lifter that has control: over what it is to hook (the welded body at the
/// welding station, else the part on offer), down until the hook holds it, up to travel
/// height, over where it goes (the primer pool until the dip is done, then the car holder; a
/// part's open slot), and down again once the load has stopped swinging (or after 3 s of
/// it); a part that lies at the bottom short of its slot is taken up and brought down again
/// from a little aside. It only ever pushes the hoist and travel sticks, along whatever
/// heading the lifter has.
class LifterPlayer : public AreaPlayer {
public:
    /// Finds the lifters, the hook point, the pool, the holder, the loose parts and the slots.
    bool Bind(engine::Runtime& rt) override;
    /// Steers the lifter in control; stale when the manager changed.
    bool Play(engine::Runtime& rt, Hands& hands) override;

private:
    engine::Ref<game::GamePlayManager> manager_;
    engine::Ref<game::CarPartsController> car_;
    std::vector<engine::Ref<game::CraneLifterScript>> lifters_;
    std::vector<engine::Ref<game::Pickables>> parts_;
    std::vector<engine::Ref<game::CarParts>> slots_;
    engine::Ref<engine::SceneObject> body_;
    engine::Ref<engine::SceneObject> pool_;
    engine::Ref<engine::SceneObject> holder_;
    /// The lifter's axes and their sticks: hoist, travel x, travel z, turn.
    std::array<StickAxis, 4> axes_;
    bool steering_ = false;
    int waited_ = 0;
    // Frames the part has lain at the bottom short of its slot, and the tries made with it.
    int bottomFrames_ = 0;
    int attempt_ = 0;
    bool retrying_ = false;
    engine::Handle lastHeld_{};
};

}  // namespace bot
