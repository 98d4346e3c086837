#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderEntry;
}

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// Base of the collision shapes. While enabled on an active object a collider is part of its
/// runtime's physics world: it follows its object's world pose and scale (picked up before each
/// physics step and each ray cast), and belongs to the nearest enabled RigidBody on its object or
/// above it; without one it is static. A trigger collider does not collide: its contacts with
/// other colliders, where at least one side has a rigid body, are reported to the components of
/// both sides (see PhysicsWorld).
class Collider : public Component {
public:
    /// Which shape class this is.
    ColliderShape Shape() const { return shape_; }
    /// Whether it reports contacts instead of colliding; a change takes effect at the next step.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    /// The enabled rigid body on this object or the nearest one above it, or null (static).
    RigidBody* AttachedRigidBody() const;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    /// Called by the shape setters: the world rebuilds the shape before its next step.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    ColliderShape shape_;
    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;                   // set on the first enable
    physics_detail::ColliderEntry* entry_ = nullptr;  // while in the world
};

/// A box of `size` (in its object's space, scaled with it) centred at `center`.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Centre in the object's space.
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Edge lengths in the object's space.
    Vec3 Size() const { return size_; }
    void SetSize(const Vec3& size);

private:
    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
};

/// A sphere; under a non-uniform scale its radius follows the largest scale factor.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    /// Centre in the object's space.
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Radius before the object's scale.
    float Radius() const { return radius_; }
    void SetRadius(float radius);

private:
    Vec3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

/// A capsule along one axis of its object (0 = x, 1 = y, 2 = z); `height` is the whole length,
/// caps included, and never less than the diameter.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    /// Centre in the object's space.
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Radius before the object's scale (the larger of the two cross axes' scales applies).
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Whole length before the object's scale along the capsule's axis.
    float Height() const { return height_; }
    void SetHeight(float height);
    /// The object's axis the capsule lies along.
    int Direction() const { return direction_; }
    /// Throws ContentError for an axis other than 0, 1 or 2.
    void SetDirection(int axis);

private:
    Vec3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

/// A mesh shape: its convex hull when convex is set, else its triangles. A triangle mesh takes
/// part in collisions only while static or on a kinematic body (a moving body leaves it out and
/// logs an error); it still reports trigger contacts and answers ray casts, with the texture
/// coordinate of the point hit. Triangles are one-sided for ray casts: a ray meets a face only
/// from its front.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    /// The shared mesh; changes to it are picked up before the next step or ray cast.
    const AssetRef<Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(AssetRef<Mesh> mesh);
    /// Convex hull (true) or triangles (false); a change takes effect at the next step.
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

private:
    AssetRef<Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
