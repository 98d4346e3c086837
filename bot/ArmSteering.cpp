#include "bot/ArmSteering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "game/machines/CraneControls.h"

namespace bot {
namespace {

using engine::Mat4;
using engine::Vec3;

struct JointMove {
    const game::CraneControls::RoboticArm* joint;
    int stick;     // index in ArmSticks::joints
    Vec3 axis;     // in the joint's own space
    float sign;    // turn per unit of stick, as the arm applies it
    bool limited;  // the arm holds the joint's world z angle inside its limits
};

// Where `point` would be with `joint` at `local` rotation, without touching the scene: the bot
// thinks ahead the way a player eyes the arm.
Vec3 PointWithLocal(const engine::SceneObject& joint, const engine::Quat& local, const Vec3& point) {
    const Vec3 inJoint = joint.InverseTransformPoint(point);
    Mat4 m = glm::mat4_cast(local);
    m[0] *= joint.LocalScale().x;
    m[1] *= joint.LocalScale().y;
    m[2] *= joint.LocalScale().z;
    m[3] = engine::Vec4(joint.LocalPosition(), 1.0f);
    const Mat4 parent = joint.Parent() != nullptr ? joint.Parent()->LocalToWorld() : Mat4(1.0f);
    return Vec3(parent * m * engine::Vec4(inJoint, 1.0f));
}

// The joint's local rotation after a turn of `degrees` about `axis`, held inside its limits as
// the arm holds it (CraneControls::MoveJoint): a push against a limit turns nothing.
engine::Quat TurnedLocal(const game::CraneControls& arm, const JointMove& m,
                         const engine::SceneObject& joint, float degrees) {
    const engine::Quat turned = joint.LocalRotation() * engine::AngleAxis(degrees, m.axis);
    if (!m.limited) return turned;
    const engine::Quat parent =
        joint.Parent() != nullptr ? joint.Parent()->Rotation() : engine::Quat(1, 0, 0, 0);
    Vec3 euler = engine::EulerFromQuat(parent * turned);
    euler.z = arm.ClampAngle(euler.z, m.joint->boundryLimit.minAngel, m.joint->boundryLimit.maxAngel);
    return glm::inverse(parent) * engine::QuatFromEuler(euler);
}

// Far enough from the goal, with no push helping, to look for a way round; a weld point, a
// part and a slot all take the tool or the part from closer than this.
constexpr float kStuck = 0.12f;
// A goal that moved further than this from the one a way round was found for ends it.
constexpr float kGoalMoved = 0.3f;
// A way round must bring the point this much nearer than it is, or it is not worth taking.
constexpr float kWorthIt = 0.05f;

// The signed turn in degrees about `axis` from `from` to `to`, the short way.
float TurnBetween(const engine::Quat& from, const engine::Quat& to, const Vec3& axis) {
    engine::Quat rel = glm::inverse(from) * to;
    if (rel.w < 0.0f) rel = -rel;
    const float along = glm::dot(Vec3(rel.x, rel.y, rel.z), axis);
    return glm::degrees(2.0f * std::atan2(along, rel.w));
}

// Whether a limited joint at `local` under a parent turned by `parent` is inside its limits.
bool Inside(const game::CraneControls& arm, const game::CraneControls::RoboticArm& joint,
            const engine::Quat& parent, const engine::Quat& local) {
    const float z = engine::EulerFromQuat(parent * local).z;
    const float held = arm.ClampAngle(z, joint.boundryLimit.minAngel, joint.boundryLimit.maxAngel);
    float off = std::fmod(std::abs(held - z), 360.0f);
    off = std::min(off, 360.0f - off);
    return off < 0.5f;
}

Mat4 LocalMatrix(const engine::SceneObject& node, const engine::Quat& local) {
    Mat4 m = glm::mat4_cast(local);
    m[0] *= node.LocalScale().x;
    m[1] *= node.LocalScale().y;
    m[2] *= node.LocalScale().z;
    m[3] = engine::Vec4(node.LocalPosition(), 1.0f);
    return m;
}

// Looks over the joint angles, coarsely and then finely around the best, for those that bring
// `point` nearest `goal` with the limited joints inside their limits; returns that distance.
// The base, the first, the second joint and the wrist are a chain, each the parent of the next.
float FindWayRound(const game::CraneControls& arm, const engine::SceneObject& base,
                   const engine::SceneObject& first, const engine::SceneObject& second,
                   const engine::SceneObject& wrist, const Vec3& point, const Vec3& goal,
                   std::array<engine::Quat, 4>& best) {
    const engine::Vec4 inWrist(wrist.InverseTransformPoint(point), 1.0f);
    const Mat4 above = base.Parent() != nullptr ? base.Parent()->LocalToWorld() : Mat4(1.0f);
    const engine::Quat aboveTurn =
        base.Parent() != nullptr ? base.Parent()->Rotation() : engine::Quat(1, 0, 0, 0);
    const engine::Quat b0 = base.LocalRotation(), f0 = first.LocalRotation(),
                       s0 = second.LocalRotation(), w0 = wrist.LocalRotation();
    float bestDistance = glm::distance(point, goal);
    engine::Vec4 bestTurn{0.0f};
    bool found = false;
    // Tries a turn of the wrist, of the base and of the first joint with each turn of the
    // second joint from `from` to `to`.
    auto tryTurns = [&](float wristTurn, float baseTurn, float firstTurn, float from, float to,
                        float by) {
        const engine::Vec4 inSecond =
            LocalMatrix(wrist, w0 * engine::AngleAxis(wristTurn, engine::kUp)) * inWrist;
        const engine::Quat b = b0 * engine::AngleAxis(baseTurn, engine::kUp);
        const engine::Quat f = f0 * engine::AngleAxis(firstTurn, engine::kForward);
        const engine::Quat turned = aboveTurn * b;
        if (!Inside(arm, arm.firstArm, turned, f)) return;
        const Mat4 toFirst = above * LocalMatrix(base, b) * LocalMatrix(first, f);
        for (float t = from; t <= to; t += by) {
            const engine::Quat s = s0 * engine::AngleAxis(t, engine::kForward);
            if (!Inside(arm, arm.secondArm, turned * f, s)) continue;
            const float d = glm::distance(Vec3(toFirst * LocalMatrix(second, s) * inSecond), goal);
            if (d < bestDistance) {
                bestDistance = d;
                bestTurn = {baseTurn, firstTurn, t, wristTurn};
                found = true;
            }
        }
    };
    // The wrist as it is first, then turned in eighths: a turned wrist carries the tool off
    // the arm's line, where the other joints may not make up for it.
    for (float w = 0.0f; w < 360.0f; w += 45.0f) {
        for (float b = -180.0f; b < 180.0f; b += 10.0f)
            for (float f = -180.0f; f < 180.0f; f += 10.0f)
                tryTurns(w, b, f, -180.0f, 170.0f, 10.0f);
    }
    const engine::Vec4 coarse = bestTurn;
    for (float b = -8.0f; b <= 8.0f; b += 2.0f)
        for (float f = -8.0f; f <= 8.0f; f += 2.0f)
            tryTurns(coarse.w, coarse.x + b, coarse.y + f, coarse.z - 8.0f, coarse.z + 8.0f, 2.0f);
    if (!found) return glm::distance(point, goal);
    best = {b0 * engine::AngleAxis(bestTurn.x, engine::kUp),
            f0 * engine::AngleAxis(bestTurn.y, engine::kForward),
            s0 * engine::AngleAxis(bestTurn.z, engine::kForward),
            w0 * engine::AngleAxis(bestTurn.w, engine::kUp)};
    return bestDistance;
}

// Turns each joint toward its angle in the way round; returns false once all are there.
bool FollowWayRound(engine::Runtime& rt, Hands& hands, const ArmSticks& sticks,
                    const std::array<JointMove, 4>& moves, const ArmDetour& detour, float step) {
    bool moving = false;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const JointMove& m = moves[i];
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        const float turn = TurnBetween(node->LocalRotation(), detour.target[i], m.axis);
        if (std::abs(turn) <= step) continue;
        // The stick turns the joint by sign x value: push the way that turns it toward its angle.
        hands.SetAxis(rt, sticks.joints[static_cast<std::size_t>(m.stick)],
                      turn * m.sign > 0.0f ? 1.0f : -1.0f);
        moving = true;
    }
    return moving;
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
                    const ArmSticks& sticks, const Vec3& point, const Vec3& goal, float frameTime,
                    ArmDetour* detour) {
    const float step = arm.rotateSpeed * frameTime;
    // The pushes looked ahead at are those of the base and the two tilting joints; a way round
    // turns the wrist too.
    const std::array<JointMove, 4> joints = {{{&arm.armBase, 0, engine::kUp, 1.0f, false},
                                              {&arm.firstArm, 1, engine::kForward, -1.0f, true},
                                              {&arm.secondArm, 2, engine::kForward, -1.0f, true},
                                              {&arm.thirdArm, 3, engine::kUp, 1.0f, false}}};
    const std::span<const JointMove> moves(joints.data(), 3);
    if (detour != nullptr && (detour->active || detour->futile) &&
        glm::distance(goal, detour->goal) > kGoalMoved) {
        detour->active = detour->futile = false;
    }
    if (detour != nullptr && detour->active) {
        if (FollowWayRound(rt, hands, sticks, joints, *detour, step)) return;
        detour->active = false;
    }

    // Try a full push each way on each joint and take the one that brings the point closest.
    const float now = glm::distance(point, goal);
    float best = now;
    const JointMove* bestJoint = nullptr;
    float bestValue = 0.0f;
    for (const JointMove& m : moves) {
        const engine::SceneObject* node = m.joint->armTransform.Get();
        if (node == nullptr) continue;
        for (float value : {1.0f, -1.0f}) {
            const engine::Quat local = TurnedLocal(arm, m, *node, m.sign * step * value);
            const float d = glm::distance(PointWithLocal(*node, local, point), goal);
            if (d < best - 1e-5f) {
                best = d;
                bestJoint = &m;
                bestValue = value;
            }
        }
    }
    if (bestJoint != nullptr) {
        hands.SetAxis(rt, sticks.joints[static_cast<std::size_t>(bestJoint->stick)], bestValue);
        return;
    }
    if (detour == nullptr || detour->futile || now < kStuck) return;
    const engine::SceneObject* base = arm.armBase.armTransform.Get();
    const engine::SceneObject* first = arm.firstArm.armTransform.Get();
    const engine::SceneObject* second = arm.secondArm.armTransform.Get();
    const engine::SceneObject* wrist = arm.thirdArm.armTransform.Get();
    if (base == nullptr || first == nullptr || second == nullptr || wrist == nullptr) return;
    if (first->Parent() != base || second->Parent() != first || wrist->Parent() != second) {
        return;  // not a chain
    }
    ++detour->looks;
    detour->goal = goal;
    const float found =
        FindWayRound(arm, *base, *first, *second, *wrist, point, goal, detour->target);
    detour->active = found < now - kWorthIt;
    detour->futile = !detour->active;
    if (detour->active) FollowWayRound(rt, hands, sticks, joints, *detour, step);
}

}  // namespace bot
