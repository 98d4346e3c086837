/*
 * Holds a body's settings and velocities in the component and hands changes to the physics world.
 * Enabling adds the body to the runtime's world and disabling removes it. Setters store their
 * value first, so they also work while there is no world or native body to tell. While a dynamic
 * body is simulated, its velocities are read from Bullet and not from the stored copies.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody* RigidBody::Nearest(const SceneObject& object) {
    // Starts at the object itself, so its own body wins over a parent's. A disabled body is passed
    // over: a child with one under a parent with an enabled one yields the parent's.
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* rb = dynamic_cast<RigidBody*>(c.get());
            if (rb != nullptr && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

void RigidBody::Changed() {
    // Null until the first enable. OnDisable leaves it set, so the world can also be told of a
    // body already removed.
    if (world_ != nullptr) world_->BodyChanged(*this);
}

void RigidBody::SetMass(float mass) {
    mass_ = mass;
    Changed();
}

void RigidBody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    Changed();
}

void RigidBody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    Changed();
}

void RigidBody::SetLinearDamping(float damping) {
    linearDamping_ = damping;
    Changed();
}

void RigidBody::SetAngularDamping(float damping) {
    angularDamping_ = damping;
    Changed();
}

Vec3 RigidBody::Velocity() const {
    if (const btRigidBody* b = NativeBody(); b != nullptr && !isKinematic_) {
        const btVector3& v = b->getLinearVelocity();
        return Vec3(v.x(), v.y(), v.z());
    }
    // A kinematic body reports zero even if a velocity was stored for it.
    return isKinematic_ ? Vec3(0, 0, 0) : velocity_;
}

void RigidBody::SetVelocity(const Vec3& velocity) {
    velocity_ = velocity;
    if (btRigidBody* b = NativeBody(); b != nullptr && !isKinematic_) {
        // Setting a velocity does not activate a sleeping Bullet body, which would otherwise stay
        // put.
        WakeUp();
        b->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
    }
}

Vec3 RigidBody::AngularVelocity() const {
    if (const btRigidBody* b = NativeBody(); b != nullptr && !isKinematic_) {
        const btVector3& v = b->getAngularVelocity();
        return Vec3(v.x(), v.y(), v.z());
    }
    return isKinematic_ ? Vec3(0, 0, 0) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& velocity) {
    angularVelocity_ = velocity;
    if (btRigidBody* b = NativeBody(); b != nullptr && !isKinematic_) {
        WakeUp();
        b->setAngularVelocity(btVector3(velocity.x, velocity.y, velocity.z));
    }
}

void RigidBody::OnEnable() {
    if (world_ == nullptr) world_ = &PhysicsWorld::Of(GetRuntime());
    world_->AddBody(*this);
}

void RigidBody::OnDisable() {
    if (world_ != nullptr) world_->RemoveBody(*this);
}

}  // namespace engine
