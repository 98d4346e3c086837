/*
 * Keeps the physics world informed about colliders: setters store the new value and then report it
 * through ShapeChanged, while the lifecycle hooks add, remove and finally retire the collider.
 * Until the first enable there is no world, so earlier changes are merely stored.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again must not cost a rebuild.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
    return RigidBody::Nearest(Owner());
}

void Collider::ShapeChanged() {
    if (world_ != nullptr) world_->ColliderChanged(*this);
}

void Collider::OnEnable() {
    // Looked up once and kept through later disables.
    if (world_ == nullptr) world_ = &PhysicsWorld::Of(GetRuntime());
    world_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_ != nullptr) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    // Also reached by a collider destroyed while disabled, since OnDisable leaves world_ set.
    if (world_ != nullptr) world_->ColliderDestroyed(*this);
}

void BoxCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
    size_ = size;
    ShapeChanged();
}

void SphereCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // Checked before the assignment, so a refused axis leaves the old direction in place.
    if (axis < 0 || axis > 2) {
        throw ContentError("capsule direction must be 0, 1 or 2, not " + std::to_string(axis));
    }
    direction_ = axis;
    ShapeChanged();
}

void MeshCollider::SetMesh(AssetRef<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    ShapeChanged();
}

}  // namespace engine
