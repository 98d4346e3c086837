#include "bot/Autoplay.h"

#include <array>
#include <cmath>
#include <limits>

#include "content/GameplayScreen.h"
#include "engine/input/VirtualInput.h"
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

game::WeldingParts* WaitingWeldPoint(engine::Runtime& rt) {
    for (game::WeldingParts* w : rt.FindComponents<game::WeldingParts>()) {
        if (w->IsActiveAndEnabled()) return w;
    }
    return nullptr;
}

void CentreSticks(engine::VirtualInput& input, const game::CraneControls& arm) {
    for (const auto* j : {&arm.armBase, &arm.firstArm, &arm.secondArm, &arm.thirdArm}) {
        input.SetAxis(j->armMovementAxisName, 0.0f);
    }
}

}  // namespace

void Autoplay::BeforeFrame(engine::Runtime& rt) {
    game::GamePlayManager* manager = game::GamePlayManager::Instance();
    if (manager == nullptr) return;
    engine::VirtualInput& input = rt.Input();

    game::CraneControls* arm = manager->gpItems.roboticArm.Get();
    const bool driving = arm != nullptr && arm->canControl && arm->IsActiveAndEnabled();
    game::WeldingParts* target = driving ? WaitingWeldPoint(rt) : nullptr;

    // With a weld point waiting, the weld button shows while the torch touches one: hold it
    // until the point is done and the button goes away.
    engine::SceneObject* weldButton = manager->uiItems.weldingButton.Get();
    const bool weld = target != nullptr && weldButton != nullptr && weldButton->ActiveInHierarchy();
    if (weld != welding_) {
        if (weldButton != nullptr) engine::UiEvents::Press(rt, weldButton->Path(), weld);
        if (!weld) ++weldsSeen_;
        welding_ = weld;
    }

    if (!driving) return;
    CentreSticks(input, *arm);
    auto* head = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>();
    if (welding_ || target == nullptr || head == nullptr) return;

    // Try a full push each way on each joint and take the one that brings the torch closest.
    const Vec3 goal = target->Owner().Position();
    const float step = arm->rotateSpeed * (1.0f / 60.0f);
    const std::array<JointMove, 3> moves = {{{&arm->armBase, engine::kUp, 1.0f},
                                             {&arm->firstArm, engine::kForward, -1.0f},
                                             {&arm->secondArm, engine::kForward, -1.0f}}};
    const float now = glm::distance(head->Owner().Position(), goal);
    float best = now;
    const game::CraneControls::RoboticArm* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const float d = glm::distance(
                HeadAfterTurn(*node, m.axis, m.sign * step * value, head->Owner()), goal);
            if (d < best - 1e-5f) {
                best = d;
                bestJoint = m.joint;
                bestValue = value;
            }
        }
    }
    if (bestJoint != nullptr) input.SetAxis(bestJoint->armMovementAxisName, bestValue);
}

}  // namespace bot
