#pragma once

#include "engine/math/Math.h"

namespace engine {

/// A half-line in world space; `direction` has unit length when made by the engine.
struct Ray {
    /// Where the ray starts and where it points.
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};

    /// The point `distance` along the ray.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
