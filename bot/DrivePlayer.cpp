#include "bot/DrivePlayer.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level7.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace bot {
namespace {

using engine::Vec3;
using Kind = vehicle::DrivingButton::Kind;

// Steering corrections start beyond this angle off the line to the finish, in degrees.
constexpr float kSteerSlack = 2.0f;
// Slower than this, in units a second, the car counts as stopped; stopped this many frames
// while driven on, it backs up for as many frames again and a half.
constexpr float kStopped = 0.5f;
constexpr int kStalledFrames = 40;
constexpr int kBackingFrames = 60;

}  // namespace

bool DrivePlayer::Bind(engine::Runtime& rt) {
    level_ = nullptr;
    finish_ = nullptr;
    for (bool& h : held_) h = false;
    stalledFrames_ = backingFrames_ = 0;
    // The level's object is inactive until the gameplay manager starts it: look at them all.
    game::Level7* level = rt.FindComponent<game::Level7>(true);
    if (level == nullptr || !level->vehicleControls || !level->carController) return false;
    // The finish line is in sight from the start: the player sees where the road ends.
    for (engine::Collider* c : rt.FindComponents<engine::Collider>(true)) {
        if (c->Owner().CompareTag("Finish")) finish_ = &c->Owner();
    }
    if (!finish_) return false;
    const engine::SceneObject& root = *level->vehicleControls;
    const Kind kinds[kButtons] = {Kind::Accelerate, Kind::Brake, Kind::SteerLeft, Kind::SteerRight};
    for (int b = 0; b < kButtons; ++b) {
        try {
            buttons_[b] = ControlRef(&vehicle::DrivingButton::Find(root, kinds[b]));
        } catch (const engine::ContentError&) {
            return false;  // a button short: nothing to drive with (the level says what it lacks)
        }
    }
    level_ = level;
    return true;
}

void DrivePlayer::Set(engine::Runtime& rt, Hands& hands, Button b, bool held) {
    if (held_[b] == held) return;
    hands.Hold(rt, buttons_[b], held);
    held_[b] = held;
}

void DrivePlayer::Release(engine::Runtime& rt, Hands& hands) {
    if (!level_) return;
    for (int b = 0; b < kButtons; ++b) Set(rt, hands, static_cast<Button>(b), false);
}

bool DrivePlayer::Play(engine::Runtime& rt, Hands& hands) {
    const game::Level7* level = level_.Get();
    const engine::SceneObject* finish = finish_.Get();
    if (level == nullptr || finish == nullptr) return false;
    const vehicle::CarController* car = level->carController.Get();
    if (car == nullptr) return false;
    if (!level->IsActiveAndEnabled() || !car->canControl) return true;

    if (level->isGameOver) {
        // Over the line: off the accelerator, brake to a standstill, then let go.
        Set(rt, hands, Accelerate, false);
        Set(rt, hands, Left, false);
        Set(rt, hands, Right, false);
        Set(rt, hands, Brake, car->ForwardSpeed() > 0.3f);
        return true;
    }
    const Vec3 forward = car->Owner().Forward();
    const Vec3 to = finish->Position() - car->Position();
    const float cross = forward.z * to.x - forward.x * to.z;  // > 0: the finish lies to the right
    const float dot = forward.x * to.x + forward.z * to.z;
    const float off = std::atan2(cross, dot) * 57.2957795f;
    if (backingFrames_ > 0) {
        // Backing up, the wheels turned away from the finish swing the nose toward it.
        --backingFrames_;
        Set(rt, hands, Accelerate, false);
        Set(rt, hands, Brake, true);
        Set(rt, hands, Right, off < -kSteerSlack);
        Set(rt, hands, Left, off > kSteerSlack);
        return true;
    }
    stalledFrames_ = std::abs(car->ForwardSpeed()) < kStopped ? stalledFrames_ + 1 : 0;
    if (stalledFrames_ > kStalledFrames) {
        stalledFrames_ = 0;
        backingFrames_ = kBackingFrames;
    }
    Set(rt, hands, Right, off > kSteerSlack);
    Set(rt, hands, Left, off < -kSteerSlack);
    Set(rt, hands, Brake, false);
    Set(rt, hands, Accelerate, true);
    return true;
}

}  // namespace bot
