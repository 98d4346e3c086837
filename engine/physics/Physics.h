#pragma once

#include <limits>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Ray.h"
#include "engine/scene/SceneObject.h"

namespace engine {

/// Every layer but the ignore-ray-cast layer.
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

/// What a ray cast met. The references read as absent once their targets are destroyed, so a
/// hit may be kept across frames.
struct RaycastHit {
    /// World point hit.
    Vec3 point{0, 0, 0};
    /// Surface normal at the point, facing the ray.
    Vec3 normal{0, 0, 0};
    /// From the ray's origin to the point.
    float distance = 0.0f;
    /// The collider hit.
    Ref<Collider> collider;
    /// The collider's rigid body, or empty for a static collider.
    Ref<RigidBody> rigidBody;
    /// The object hit: the rigid body's object when the collider has one, else the collider's.
    Ref<SceneObject> object;
    /// On a triangle mesh collider: the texture coordinate at the point, interpolated from the
    /// mesh's uv over the triangle hit, and that triangle's index; else (0, 0) and -1.
    Vec2 textureCoord{0, 0};
    int triangleIndex = -1;
};

/// Physics queries and settings on the current runtime's physics world.
class Physics {
public:
    /// The nearest collider along the ray within maxDistance whose object's layer is in
    /// layerMask. Colliders the ray starts inside are not hit; triggers are hit unless
    /// hitTriggers is false. A zero direction hits nothing.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kUnlimitedDistance,
                        int layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
    /// The same along a ray (a camera's screen point ray, say).
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kUnlimitedDistance,
                        int layerMask = kDefaultRaycastLayers, bool hitTriggers = true) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, hitTriggers);
    }
    /// The world's gravity, (0, -9.81, 0) unless set.
    static Vec3 Gravity();
    static void SetGravity(const Vec3& gravity);
};

}  // namespace engine
