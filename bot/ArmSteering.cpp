#include "bot/ArmSteering.h"

#include <array>

#include "game/machines/CraneControls.h"

namespace bot {
namespace {

using engine::Mat4;
using engine::Vec3;

struct JointMove {
    const game::CraneControls::RoboticArm* joint;
    int stick;   // index in ArmSticks::joints
    Vec3 axis;   // in the joint's own space
    float sign;  // turn per unit of stick, as the arm applies it
};

// Where `point` would be if `joint` turned by `degrees` about `axis` in its own space, without
// touching the scene: the bot thinks ahead the way a player eyes the arm.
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

}  // namespace

ArmSticks ArmSticks::Find(engine::Runtime& rt, const game::CraneControls& arm) {
    ArmSticks sticks;
    const game::CraneControls::RoboticArm* joints[] = {&arm.armBase, &arm.firstArm, &arm.secondArm,
                                                       &arm.thirdArm};
    for (std::size_t i = 0; i < sticks.joints.size(); ++i)
        sticks.joints[i] = StickAxis::Find(rt, joints[i]->armMovementAxisName);
    return sticks;
}

void CentreArmSticks(engine::Runtime& rt, Hands& hands, const ArmSticks& sticks) {
    for (const StickAxis& j : sticks.joints) hands.SetAxis(rt, j, 0.0f);
}

void SteerArmToward(engine::Runtime& rt, Hands& hands, const game::CraneControls& arm,
                    const ArmSticks& sticks, const Vec3& point, const Vec3& goal, float frameTime) {
    // Try a full push each way on each joint and take the one that brings the point closest.
    const float step = arm.rotateSpeed * frameTime;
    const std::array<JointMove, 3> moves = {{{&arm.armBase, 0, engine::kUp, 1.0f},
                                             {&arm.firstArm, 1, engine::kForward, -1.0f},
                                             {&arm.secondArm, 2, engine::kForward, -1.0f}}};
    float best = glm::distance(point, goal);
    const JointMove* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const float d =
                glm::distance(PointAfterTurn(*node, m.axis, m.sign * step * value, point), goal);
            if (d < best - 1e-5f) {
                best = d;
                bestJoint = &m;
                bestValue = value;
            }
        }
    }
    if (bestJoint != nullptr) hands.SetAxis(rt, sticks.joints[bestJoint->stick], bestValue);
}

}  // namespace bot
