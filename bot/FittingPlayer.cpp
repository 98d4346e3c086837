/*
 * Steers the arm that has control and whose head is set to grab. With nothing on the head's joint,
 * the tip is brought to a part on offer; with a part held, that part is brought to an active slot
 * of the same partName. Bind collects arms, parts and slots once, and Play chooses among them
 * afresh each frame, so the goal changes as soon as the joint's connected body does. Only sticks
 * are moved here.
 */
#include "bot/FittingPlayer.h"

#include "bot/ArmSteering.h"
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

using engine::Vec3;

// A part without a collider, or with a disabled one, counts as not on offer.
bool Offered(const game::Pickables& p) {
    if (!p.IsActiveAndEnabled()) return false;
    const auto* c = p.Owner().GetComponent<engine::Collider>();
    return c != nullptr && c->Enabled();
}

}  // namespace

bool FittingPlayer::Bind(engine::Runtime& rt) {
    manager_ = game::GamePlayManager::Instance();
    arms_.clear();
    parts_.clear();
    slots_.clear();
    steering_ = nullptr;
    if (!manager_) return false;
    // Inactive arms are collected too, since control may reach them later in the same scene; Play
    // tests that each frame.
    for (auto* arm : rt.FindComponents<game::CraneControls>(true)) {
        auto* head = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>(true);
        if (head != nullptr) arms_.push_back({arm, head, ArmSticks::Find(rt, *arm)});
    }
    for (auto* p : rt.FindComponents<game::Pickables>(true)) parts_.emplace_back(p);
    for (auto* s : rt.FindComponents<game::CarParts>(true)) slots_.emplace_back(s);
    // Slots are not required: without them parts can still be approached, and a held part simply
    // gets no goal.
    return !arms_.empty() && !parts_.empty();
}

bool FittingPlayer::Play(engine::Runtime& rt, Hands& hands) {
    game::GamePlayManager* manager = manager_.Get();
    if (manager == nullptr || manager != game::GamePlayManager::Instance()) return false;

    game::CraneControls* arm = nullptr;
    game::RobotTriggerScript* head = nullptr;
    const ArmSticks* sticks = nullptr;
    for (const Arm& a : arms_) {
        game::CraneControls* c = a.controls.Get();
        game::RobotTriggerScript* h = a.head.Get();
        if (c != nullptr && h != nullptr && c->canControl && c->IsActiveAndEnabled() &&
            h->useGrabbing) {
            arm = c;
            head = h;
            sticks = &a.sticks;
            break;
        }
    }
    // This also runs when no arm qualifies any more. It happens once per change, after which the
    // old arm's sticks are left alone.
    if (arm != steering_ && steering_ != nullptr) {
        // Control went elsewhere: let go of the sticks the last arm was given.
        for (const Arm& a : arms_) {
            if (a.controls.Get() == steering_) CentreArmSticks(rt, hands, a.sticks);
        }
    }
    steering_ = arm;
    if (arm == nullptr) return true;
    // Centring before the early returns below means that an arm without a joint or a goal rests
    // instead of keeping last frame's push.
    CentreArmSticks(rt, hands, *sticks);

    const engine::PhysicsJoint* joint = head->joint.Get();
    if (joint == nullptr) return true;
    const engine::RigidBody* held = joint->ConnectedBody().Get();
    const Vec3 tip = head->Owner().Position();
    // The point of the arm to bring to the goal, and the goal.
    Vec3 point = tip;
    Vec3 goal{0.0f};
    bool haveGoal = false;
    if (held == nullptr) {
        // The first part on offer in list order is taken, not the nearest, so the goal does not
        // flip between parts as the tip moves.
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

    // detour_ outlives the call, so a turn begun in one frame carries on in the next.
    SteerArmToward(rt, hands, *arm, *sticks, point, goal, 1.0f / 60.0f, &detour_);
    return true;
}

}  // namespace bot
