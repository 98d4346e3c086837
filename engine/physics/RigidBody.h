#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyEntry;
}

/// Makes its object and the colliders on it and below it (down to the next rigid body) one
/// body of the physics world. A dynamic body is moved by the simulation, which writes its world
/// pose back to the object after each physics step; a kinematic body follows its object and
/// pushes dynamic bodies out of its way. The centre of mass is the object's origin.
///
/// A dynamic body that has come to rest (it and what touches it slower than a few centimetres a
/// second for two seconds) sleeps: the simulation leaves it out until something wakes it, and
/// its object stays where it is. What wakes it: an awake body or a moving kinematic one touching
/// it, a joint holding it or letting go of it, its object moved by the game, a velocity or a
/// force given to it, a change to the body or its colliders (made kinematic or dynamic, its mass),
/// scenery that moves, comes or goes where it rests, and a change of the world's gravity. Trigger
/// contacts of a sleeping body keep being reported.
class RigidBody : public Component {
public:
    /// Mass in kilograms of a dynamic body (default 1); changes apply at the next step.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    /// Whether the world's gravity pulls a dynamic body.
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    /// Kinematic: follows its object; dynamic: moved by the simulation. Switching to dynamic
    /// starts the body at rest.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    /// Fraction of the linear velocity lost per second, 0 to 1.
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    /// Fraction of the angular velocity lost per second, 0 to 1.
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);

    /// World velocity in units per second of a dynamic body (zero for a kinematic one).
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// World angular velocity in radians per second.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    /// Adds a force (newtons) through the centre of mass for the next physics step.
    void AddForce(const Vec3& force) { pendingForce_ += force; }
    /// Whether the dynamic body sleeps (see above); false for a kinematic one.
    bool IsSleeping() const;
    /// Wakes a sleeping dynamic body, for packages that drive it directly (vehicles).
    void WakeUp();

    /// The enabled rigid body on `object` or the nearest one above it, or null: the body that
    /// the object's colliders and joints belong to.
    static RigidBody* Nearest(const SceneObject& object);

    /// The simulation's body for packages that drive it directly (vehicles); null while the
    /// body is not in the world.
    btRigidBody* NativeBody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Changed();

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    // Kept while the body is out of the world, and restored when it comes back.
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
    Vec3 pendingForce_{0, 0, 0};
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
};

}  // namespace engine
