#include "bot/WeldingPlayer.h"

#include <array>

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CraneControls.h"
#include "game/machines/RobotTriggerScript.h"

namespace bot {
namespace {

using engine::Mat4;
using engine::Vec3;

struct JointMove {
    game::CraneControls::RoboticArm* joint;
    Vec3 axis;   // in the joint's own space
    float sign;  // turn per unit of stick, as the arm applies it
};

// Where `head` would be if `joint` turned by `degrees` about `axis` in its own space, without
// touching the scene: the bot thinks ahead the way a player eyes the arm.
Vec3 HeadAfterTurn(const engine::SceneObject& joint, const Vec3& axis, float degrees,
                   const engine::SceneObject& head) {
    const Vec3 headInJoint = joint.InverseTransformPoint(head.Position());
    Mat4 local = glm::mat4_cast(joint.LocalRotation() * engine::AngleAxis(degrees, axis));
    local[0] *= joint.LocalScale().x;
    local[1] *= joint.LocalScale().y;
    local[2] *= joint.LocalScale().z;
    local[3] = engine::Vec4(joint.LocalPosition(), 1.0f);
    const Mat4 parent = joint.Parent() != nullptr ? joint.Parent()->LocalToWorld() : Mat4(1.0f);
    return Vec3(parent * local * engine::Vec4(headInJoint, 1.0f));
}

bool Driving(const game::CraneControls* arm) {
    return arm != nullptr && arm->canControl && arm->IsActiveAndEnabled();
}

void CentreSticks(engine::VirtualInput& input, const game::CraneControls& arm) {
    for (const auto* j : {&arm.armBase, &arm.firstArm, &arm.secondArm, &arm.thirdArm}) {
        input.SetAxis(j->armMovementAxisName, 0.0f);
    }
}

}  // namespace

bool WeldingPlayer::Bind(engine::Runtime& rt) {
    game::GamePlayManager* manager = game::GamePlayManager::Instance();
    manager_ = manager;
    arm_ = nullptr;
    head_ = nullptr;
    weldButton_ = nullptr;
    weldButtonPath_.clear();
    points_.clear();
    armDriving_ = false;
    if (manager == nullptr) return false;

    game::CraneControls* arm = manager->gpItems.roboticArm.Get();
    arm_ = arm;
    armDriving_ = Driving(arm);
    if (arm != nullptr) {
        if (auto* head = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>())
            head_ = &head->Owner();
    }
    engine::SceneObject* button = manager->uiItems.weldingButton.Get();
    weldButton_ = button;
    if (button != nullptr) weldButtonPath_ = button->Path();
    for (game::WeldingParts* w : rt.FindComponents<game::WeldingParts>(true))
        points_.emplace_back(w);
    return arm != nullptr;
}

void WeldingPlayer::HoldWeld(engine::Runtime& rt, bool hold) {
    if (hold == welding_) return;
    if (!weldButtonPath_.empty()) engine::UiEvents::Press(rt, weldButtonPath_, hold);
    if (!hold) ++weldsSeen_;
    welding_ = hold;
}

void WeldingPlayer::Release(engine::Runtime& rt) {
    if (!welding_) return;
    if (!weldButtonPath_.empty()) engine::UiEvents::Press(rt, weldButtonPath_, false);
    welding_ = false;
}

bool WeldingPlayer::Play(engine::Runtime& rt, engine::VirtualInput& input) {
    game::GamePlayManager* manager = manager_.Get();
    if (manager == nullptr || manager != game::GamePlayManager::Instance()) return false;
    game::CraneControls* arm = manager->gpItems.roboticArm.Get();
    engine::SceneObject* weldButton = manager->uiItems.weldingButton.Get();
    if (arm != arm_.Get() || weldButton != weldButton_.Get()) return false;
    const bool driving = Driving(arm);
    if (driving != armDriving_) {
        // Control handed to the arm, or taken from it: look again, but only on gaining it.
        armDriving_ = driving;
        if (driving) return false;
    }

    game::WeldingParts* target = nullptr;
    if (driving) {
        for (const auto& ref : points_) {
            game::WeldingParts* w = ref.Get();
            if (w == nullptr) return false;  // a weld point went away: look again
            if (w->IsActiveAndEnabled()) {
                target = w;
                break;
            }
        }
    }

    // With a weld point waiting and the torch on it, hold the weld button while it is shown,
    // until the point is done. A screen may show the button before the torch arrives.
    const engine::SceneObject* head = head_.Get();
    constexpr float kOnPoint = 0.28f;  // inside the touching distance of the torch and a point
    const bool onPoint = target != nullptr && head != nullptr &&
                         glm::distance(head->Position(), target->Owner().Position()) < kOnPoint;
    HoldWeld(rt, onPoint && weldButton != nullptr && weldButton->ActiveInHierarchy());

    if (!driving) return true;
    CentreSticks(input, *arm);
    if (welding_ || target == nullptr || head == nullptr) return true;

    // Try a full push each way on each joint and take the one that brings the torch closest.
    const Vec3 goal = target->Owner().Position();
    const float step = arm->rotateSpeed * (1.0f / 60.0f);
    const std::array<JointMove, 3> moves = {{{&arm->armBase, engine::kUp, 1.0f},
                                             {&arm->firstArm, engine::kForward, -1.0f},
                                             {&arm->secondArm, engine::kForward, -1.0f}}};
    const float now = glm::distance(head->Position(), goal);
    float best = now;
    const game::CraneControls::RoboticArm* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const float d =
                glm::distance(HeadAfterTurn(*node, m.axis, m.sign * step * value, *head), goal);
            if (d < best - 1e-5f) {
                best = d;
                bestJoint = m.joint;
                bestValue = value;
            }
        }
    }
    if (bestJoint != nullptr) input.SetAxis(bestJoint->armMovementAxisName, bestValue);
    return true;
}

}  // namespace bot
