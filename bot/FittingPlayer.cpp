#include "bot/FittingPlayer.h"

#include <array>

#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"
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

// Where `point` would be if `joint` turned by `degrees` about `axis` in its own space, without
// touching the scene.
Vec3 PointAfterTurn(const engine::SceneObject& joint, const Vec3& axis, float degrees,
                    const Vec3& point) {
    const Vec3 inJoint = joint.InverseTransformPoint(point);
    Mat4 local = glm::mat4_cast(joint.LocalRotation() * engine::AngleAxis(degrees, axis));
    local[0] *= joint.LocalScale().x;
    local[1] *= joint.LocalScale().y;
    local[2] *= joint.LocalScale().z;
    local[3] = engine::Vec4(joint.LocalPosition(), 1.0f);
    const Mat4 parent = joint.Parent() != nullptr ? joint.Parent()->LocalToWorld() : Mat4(1.0f);
    return Vec3(parent * local * engine::Vec4(inJoint, 1.0f));
}

bool Offered(const game::Pickables& p) {
    if (!p.IsActiveAndEnabled()) return false;
    const auto* c = p.Owner().GetComponent<engine::Collider>();
    return c != nullptr && c->Enabled();
}

void CentreSticks(engine::VirtualInput& input, const game::CraneControls& arm) {
    for (const auto* j : {&arm.armBase, &arm.firstArm, &arm.secondArm, &arm.thirdArm}) {
        input.SetAxis(j->armMovementAxisName, 0.0f);
    }
}

}  // namespace

bool FittingPlayer::Bind(engine::Runtime& rt) {
    manager_ = game::GamePlayManager::Instance();
    arms_.clear();
    parts_.clear();
    slots_.clear();
    steering_ = nullptr;
    if (!manager_) return false;
    for (auto* arm : rt.FindComponents<game::CraneControls>(true)) {
        auto* head = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>(true);
        if (head != nullptr) arms_.push_back({arm, head});
    }
    for (auto* p : rt.FindComponents<game::Pickables>(true)) parts_.emplace_back(p);
    for (auto* s : rt.FindComponents<game::CarParts>(true)) slots_.emplace_back(s);
    return !arms_.empty() && !parts_.empty();
}

bool FittingPlayer::Play(engine::Runtime& rt, engine::VirtualInput& input) {
    game::GamePlayManager* manager = manager_.Get();
    if (manager == nullptr || manager != game::GamePlayManager::Instance()) return false;

    game::CraneControls* arm = nullptr;
    game::RobotTriggerScript* head = nullptr;
    for (const Arm& a : arms_) {
        game::CraneControls* c = a.controls.Get();
        game::RobotTriggerScript* h = a.head.Get();
        if (c != nullptr && h != nullptr && c->canControl && c->IsActiveAndEnabled() &&
            h->useGrabbing) {
            arm = c;
            head = h;
            break;
        }
    }
    if (arm != steering_ && steering_ != nullptr) {
        // Control went elsewhere: let go of the sticks the last arm was given.
        for (const Arm& a : arms_) {
            if (a.controls.Get() == steering_) CentreSticks(input, *steering_);
        }
    }
    steering_ = arm;
    if (arm == nullptr) return true;
    CentreSticks(input, *arm);

    const engine::PhysicsJoint* joint = head->joint.Get();
    if (joint == nullptr) return true;
    const engine::RigidBody* held = joint->ConnectedBody().Get();
    const Vec3 tip = head->Owner().Position();
    // The point of the arm to bring to the goal, and the goal.
    Vec3 point = tip;
    Vec3 goal{0.0f};
    bool haveGoal = false;
    if (held == nullptr) {
        for (const auto& ref : parts_) {
            const game::Pickables* p = ref.Get();
            if (p == nullptr || !Offered(*p)) continue;
            const engine::SceneObject* pivot = p->pivotTransform.Get();
            goal = pivot != nullptr ? pivot->Position() : p->Owner().Position();
            haveGoal = true;
            break;
        }
    } else if (const auto* part = held->Owner().GetComponent<game::Pickables>()) {
        for (const auto& ref : slots_) {
            const game::CarParts* s = ref.Get();
            if (s != nullptr && s->Owner().ActiveInHierarchy() && s->partName == part->partName) {
                // The part hangs under the tool: bring the part's centre to the slot.
                point = held->Owner().Position();
                goal = s->Owner().Position();
                haveGoal = true;
                break;
            }
        }
    }
    if (!haveGoal) return true;

    // Try a full push each way on each joint and take the one that brings the point closest.
    const float step = arm->rotateSpeed * (1.0f / 60.0f);
    const std::array<JointMove, 3> moves = {{{&arm->armBase, engine::kUp, 1.0f},
                                             {&arm->firstArm, engine::kForward, -1.0f},
                                             {&arm->secondArm, engine::kForward, -1.0f}}};
    float best = glm::distance(point, goal);
    const game::CraneControls::RoboticArm* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const float d =
                glm::distance(PointAfterTurn(*node, m.axis, m.sign * step * value, point), goal);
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
