#include "bot/LifterPlayer.h"

#include <array>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"
#include "game/machines/CraneLifterScript.h"

namespace bot {
namespace {

using engine::Vec3;

// Close enough over the goal to go down; the sticks move the lifter about 0.05 a frame.
constexpr float kOver = 0.12f;
// Travel this far below the lifter's highest point.
constexpr float kTravelBelowTop = 0.3f;
// A load moving slower than this has settled enough to be set down.
constexpr float kSettled = 0.25f;
// Frames a load over its place may swing before it goes down all the same.
constexpr int kMostWait = 180;
// Frames a part may lie at the bottom short of its slot before the lifter tries again, and
// where it comes down from on each try: over the slot, then a little to each side of it.
constexpr int kBottomFrames = 90;
constexpr std::array<Vec3, 5> kApproaches = {
    {{0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, {-0.3f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f},
     {0.0f, 0.0f, -0.3f}}};

// The lifter's axes, in the order the bot sets them.
enum Axis { kHoist, kTravelX, kTravelZ, kTurn };
const char* const kAxisNames[] = {"Vertical", "Horizontal1", "Vertical1", "Horizontal"};

bool Current(const game::Pickables& p) {
    if (!p.IsActiveAndEnabled()) return false;
    const auto* c = p.Owner().GetComponent<engine::Collider>();
    return c != nullptr && c->Enabled();
}

}  // namespace

bool LifterPlayer::Bind(engine::Runtime& rt) {
    manager_ = game::GamePlayManager::Instance();
    car_ = nullptr;
    lifters_.clear();
    parts_.clear();
    slots_.clear();
    body_ = pool_ = holder_ = nullptr;
    steering_ = false;
    waited_ = bottomFrames_ = attempt_ = 0;
    retrying_ = false;
    lastHeld_ = {};
    if (!manager_) return false;
    for (auto* l : rt.FindComponents<game::CraneLifterScript>(true)) lifters_.emplace_back(l);
    if (lifters_.empty()) return false;
    for (std::size_t i = 0; i < axes_.size(); ++i) axes_[i] = StickAxis::Find(rt, kAxisNames[i]);
    for (auto* p : rt.FindComponents<game::Pickables>(true)) parts_.emplace_back(p);
    for (auto* s : rt.FindComponents<game::CarParts>(true)) slots_.emplace_back(s);
    for (auto* c : rt.FindComponents<engine::Collider>(true)) {
        engine::SceneObject& o = c->Owner();
        if (o.CompareTag("Body")) body_ = &o;
        if (o.CompareTag("DippingPool")) pool_ = &o;
        if (o.CompareTag("CarHolder")) holder_ = &o;
    }
    if (engine::SceneObject* chassis = manager_->gpItems.carChasis.Get())
        car_ = chassis->GetComponent<game::CarPartsController>();
    return true;
}

bool LifterPlayer::Play(engine::Runtime& rt, Hands& hands) {
    game::GamePlayManager* manager = manager_.Get();
    if (manager == nullptr || manager != game::GamePlayManager::Instance()) return false;

    game::CraneLifterScript* lifter = nullptr;
    for (const auto& ref : lifters_) {
        game::CraneLifterScript* l = ref.Get();
        if (l != nullptr && l->canControl && l->IsActiveAndEnabled()) {
            lifter = l;
            break;
        }
    }
    if (lifter == nullptr) {
        if (steering_) {
            for (const StickAxis& axis : axes_) hands.SetAxis(rt, axis, 0.0f);
            steering_ = false;
        }
        return true;
    }
    steering_ = true;
    const engine::PhysicsJoint* joint = lifter->joint.Get();
    if (joint == nullptr) return true;
    const Vec3 hook = joint->Owner().Position();
    const engine::RigidBody* held = joint->ConnectedBody().Get();

    // Where the hook has to be, horizontally, and whether to go down there.
    bool haveGoal = false;
    Vec3 goal{0.0f};
    bool atWelding = manager->levelIndex == 0;
    bool placing = false;
    if (held == nullptr) {
        if (atWelding && body_ && body_->ActiveInHierarchy()) {
            goal = body_->Position();
            haveGoal = true;
        } else {
            for (const auto& ref : parts_) {
                const game::Pickables* p = ref.Get();
                if (p != nullptr && Current(*p)) {
                    goal = p->Owner().Position();
                    haveGoal = true;
                    break;
                }
            }
        }
    } else {
        const engine::SceneObject* place = nullptr;
        if (atWelding) {
            // Once the body is set down in the holder the work is done: a hook lowered onto it
            // again would take it up.
            const game::CarPartsController* car = car_.Get();
            if (car == nullptr || !car->isGameOver)
                place = car != nullptr && !car->isBaseColorApplied ? pool_.Get() : holder_.Get();
        } else if (const auto* part = held->Owner().GetComponent<game::Pickables>()) {
            for (const auto& ref : slots_) {
                const game::CarParts* s = ref.Get();
                if (s != nullptr && s->Owner().ActiveInHierarchy() &&
                    s->partName == part->partName) {
                    place = &s->Owner();
                    break;
                }
            }
        }
        if (place != nullptr) {
            // The load hangs about where it was caught, under the hook: steering the hook, not
            // the swinging load, keeps the lifter from chasing the swing. A part that came to
            // rest on the car short of its slot is tried again from a little aside each time.
            goal = place->Position();
            haveGoal = true;
            if (!atWelding) {
                placing = true;
                goal += kApproaches[static_cast<std::size_t>(attempt_) % kApproaches.size()];
            }
        }
    }
    const engine::Handle heldNow = held != nullptr ? held->GetHandle() : engine::Handle{};
    if (!(heldNow == lastHeld_)) {
        lastHeld_ = heldNow;
        attempt_ = 0;
        retrying_ = false;
    }

    float hoist = 0.0f, travelX = 0.0f, travelZ = 0.0f;
    bool over = false;
    if (haveGoal) {
        // The travel stick moves the lifter along its own right and forward, which a turn of
        // the lifter has turned away from the world's axes.
        const engine::SceneObject& self = lifter->Owner();
        const Vec3 toGoal{goal.x - hook.x, 0.0f, goal.z - hook.z};
        const float dx = glm::dot(toGoal, self.Right());
        const float dz = glm::dot(toGoal, self.Forward());
        const float travelY = lifter->boundry.maxY - kTravelBelowTop;
        if (retrying_) {
            // Back up to travel height before coming down again.
            if (self.Position().y < travelY) {
                hoist = 1.0f;
            } else {
                retrying_ = false;
            }
        } else if (std::abs(dx) > kOver || std::abs(dz) > kOver) {
            if (self.Position().y < travelY) {
                hoist = 1.0f;
            } else {
                if (std::abs(dx) > kOver) travelX = dx > 0.0f ? 1.0f : -1.0f;
                if (std::abs(dz) > kOver) travelZ = dz > 0.0f ? 1.0f : -1.0f;
            }
        } else {
            // Over the place: down, once the load has stopped swinging, or has swung there for
            // long enough (a load that keeps swinging goes down swinging).
            over = true;
            const bool settled = held == nullptr || glm::length(held->Velocity()) < kSettled;
            if (settled || ++waited_ > kMostWait) hoist = -1.0f;
            // All the way down and still not in its slot: up, and try again.
            if (placing && self.Position().y <= lifter->boundry.minY + 1e-3f &&
                ++bottomFrames_ > kBottomFrames) {
                retrying_ = true;
                ++attempt_;
                bottomFrames_ = 0;
            }
        }
    }
    if (!over) waited_ = bottomFrames_ = 0;
    hands.SetAxis(rt, axes_[kHoist], hoist);
    hands.SetAxis(rt, axes_[kTravelX], travelX);
    hands.SetAxis(rt, axes_[kTravelZ], travelZ);
    hands.SetAxis(rt, axes_[kTurn], 0.0f);
    return true;
}

}  // namespace bot
