/*
 * Stores a joint's settings and reports each change to the physics world, which rebuilds the
 * constraint at its next refresh.
 */
#include "engine/physics/PhysicsJoint.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

void PhysicsJoint::Changed() {
    // Null until the joint is first enabled; edits before that just wait in the fields.
    if (world_ != nullptr) world_->JointChanged(*this);
}

void PhysicsJoint::SetConnectedBody(Ref<RigidBody> body) {
    connectedBody_ = std::move(body);
    if (autoConnectedAnchor_) {
        if (RigidBody* rb = connectedBody_.Get()) {
            // Converted through world space: an anchor at world (2, 0, 0) and an unrotated,
            // unscaled body at (5, 0, 0) give (-3, 0, 0).
            connectedAnchor_ = rb->Owner().InverseTransformPoint(Owner().TransformPoint(anchor_));
        }
    }
    Changed();
}

void PhysicsJoint::SetAnchor(const Vec3& anchor) {
    anchor_ = anchor;
    Changed();
}

void PhysicsJoint::SetConnectedAnchor(const Vec3& anchor) {
    connectedAnchor_ = anchor;
    Changed();
}

void PhysicsJoint::OnEnable() {
    if (world_ == nullptr) world_ = &PhysicsWorld::Of(GetRuntime());
    world_->AddJoint(*this);
}

void PhysicsJoint::OnDisable() {
    if (world_ != nullptr) world_->RemoveJoint(*this);
}

}  // namespace engine
