#include "bot/MissionPlayer.h"

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "game/flow/MissionBehavior.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/RobotTriggerScript.h"

namespace bot {
namespace {

using engine::Mat4;
using engine::Vec3;

struct JointMove {
    game::CraneControls::RoboticArm* joint;
    Vec3 axis;
    float sign;
};

// Where `head` would be if `joint` turned by `degrees` about `axis` in its own space: the bot
// eyes the arm ahead of moving it, as a player does.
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

void CentreSticks(engine::VirtualInput& input, const game::CraneControls& arm) {
    for (const auto* j : {&arm.armBase, &arm.firstArm, &arm.secondArm, &arm.thirdArm}) {
        input.SetAxis(j->armMovementAxisName, 0.0f);
    }
}

// Pushes the one stick direction that brings the gripper closest to `goal` this frame.
void Steer(engine::VirtualInput& input, game::CraneControls& arm, const engine::SceneObject& head,
           const Vec3& goal, float frameTime) {
    const float step = arm.rotateSpeed * frameTime;
    const JointMove moves[] = {{&arm.armBase, engine::kUp, 1.0f},
                               {&arm.firstArm, engine::kForward, -1.0f},
                               {&arm.secondArm, engine::kForward, -1.0f}};
    float best = glm::distance(head.Position(), goal);
    const game::CraneControls::RoboticArm* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const float d =
                glm::distance(HeadAfterTurn(*node, m.axis, m.sign * step * value, head), goal);
            if (d < best - 1e-5f) {
                best = d;
                bestJoint = m.joint;
                bestValue = value;
            }
        }
    }
    if (bestJoint != nullptr) input.SetAxis(bestJoint->armMovementAxisName, bestValue);
}

}  // namespace

bool MissionPlayer::Bind(engine::Runtime& rt) {
    mission_ = nullptr;
    stepCount_ = 0;
    game::MissionBehavior* mission = rt.FindComponent<game::MissionBehavior>(true);
    if (mission == nullptr) return false;
    mission_ = mission;
    for (ArmView* view : {&right_, &left_}) {
        game::CraneControls* arm =
            (view == &right_ ? mission->craneRight : mission->craneLeft).Get();
        view->controls = arm;
        view->head = nullptr;
        if (arm == nullptr) continue;
        if (auto* tool = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>(true))
            view->head = &tool->Owner();
    }
    const auto& steps = mission->simpleLevel.stuffsToDo;
    for (std::size_t i = 0; i < steps.size() && i < steps_.size(); ++i) {
        StepView& view = steps_[i];
        view.part = nullptr;
        view.drop = steps[i].dropPoint.Get();
        if (engine::SceneObject* pick = steps[i].pickPoint.Get()) {
            if (auto* part = pick->GetComponentInChildren<game::CustomPickableObjects>(true))
                view.part = &part->Owner();
        }
        ++stepCount_;
    }
    return true;
}

int MissionPlayer::PartsFitted() const {
    int fitted = 0;
    for (int i = 0; i < stepCount_; ++i) {
        const engine::SceneObject* part = steps_[static_cast<std::size_t>(i)].part.Get();
        if (part != nullptr && !part->ActiveSelf() && part->Parent() == nullptr) ++fitted;
    }
    return fitted;
}

bool MissionPlayer::Play(engine::Runtime& rt, engine::VirtualInput& input) {
    game::MissionBehavior* mission = mission_.Get();
    if (mission == nullptr) return false;
    const int index = mission->currentIndex;
    if (index < 0 || index >= stepCount_ ||
        index >= static_cast<int>(mission->simpleLevel.stuffsToDo.size())) {
        return true;
    }
    const game::AttacherManager& step =
        mission->simpleLevel.stuffsToDo[static_cast<std::size_t>(index)];
    const StepView& view = steps_[static_cast<std::size_t>(index)];
    engine::SceneObject* part = view.part.Get();
    const engine::SceneObject* drop = view.drop.Get();
    if (part == nullptr || drop == nullptr) return true;  // nothing to aim at: content error

    const ArmView& armView = step.right ? right_ : left_;
    game::CraneControls* arm = armView.controls.Get();
    const engine::SceneObject* head = armView.head.Get();
    if (arm == nullptr || head == nullptr) return true;
    CentreSticks(input, *arm);
    if (!step.isActive || !arm->canControl || !arm->IsActiveAndEnabled()) return true;
    const bool held = part->Parent() == head;
    if (!held && !part->ActiveInHierarchy()) return true;
    Steer(input, *arm, *head, held ? drop->Position() : part->Position(), rt.DeltaTime());
    return true;
}

}  // namespace bot
