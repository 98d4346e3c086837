#pragma once

#include <cstdint>
#include <memory>

#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

class btDiscreteDynamicsWorld;

namespace engine {

class PhysicsJoint;

/// The physics world of one runtime, made on first use and stepped by the frame loop in its
/// fixed steps (none at time scale 0): each step picks up moved objects and changed
/// components, runs exactly one simulation step of the fixed time, writes dynamic bodies' poses
/// back to their objects and then reports trigger contacts.
///
/// Trigger contacts: a pair of colliders touches when one is a trigger, at least one has a
/// rigid body (kinematic ones count) and their shapes overlap. Each step compares the touching
/// pairs with the last step's: ended pairs get OnTriggerExit, new pairs OnTriggerEnter, and
/// then every touching pair, new ones included, OnTriggerStay (so stay runs once per step from
/// the first step of a contact). Each side's hooks go to every component of the collider's
/// object and, when it is another object, of its rigid body's object, with the other side's
/// collider; only objects active at that moment receive them, disabled components included.
/// A collider that is disabled, or whose object is deactivated, ends its contacts: the exits
/// come in the next step. A destroyed collider ends them at the end of the frame of the
/// destroy, just before it is freed. Handlers may destroy, deactivate or change any object;
/// the delivery checks each side before each call.
class PhysicsWorld : public System {
public:
    /// Made by Of; owned by the runtime's system list.
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    /// The runtime's world, made and registered on first use.
    static PhysicsWorld& Of(Runtime& runtime);

    /// One physics step, run by the runtime in each fixed step.
    void FixedStep(float dt) override;
    /// Makes room in the block pool for the records of every collider and body the new scene
    /// holds, enabled or not: one enabled in play then takes no new slab on its frame.
    void SceneLoaded() override;

    /// See Physics::Raycast.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask, bool hitTriggers);
    /// See Physics::Gravity.
    Vec3 Gravity() const;
    void SetGravity(const Vec3& gravity);

    /// Simulation steps run so far.
    std::uint64_t StepCount() const { return steps_; }
    /// Trigger pairs touching after the last step.
    std::size_t TouchingPairCount() const;
    /// The simulation world, for packages that add their own actions (vehicles).
    btDiscreteDynamicsWorld& NativeWorld();

private:
    friend class Collider;
    friend class RigidBody;
    friend class PhysicsJoint;
    struct Impl;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void BodyChanged(RigidBody& body);
    void AddJoint(PhysicsJoint& joint);
    void RemoveJoint(PhysicsJoint& joint);
    void JointChanged(PhysicsJoint& joint);

    Runtime& runtime_;
    std::unique_ptr<Impl> impl_;
    std::uint64_t steps_ = 0;
};

}  // namespace engine
