#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Rotation from Euler angles in degrees: turns about z, then x, then y (world axes).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees of a rotation, by the same convention, each in [0, 360).
Vec3 EulerFromQuat(const Quat& rotation);
/// An angle in degrees brought into [0, 360).
float WrapDegrees(float degrees);

/// A rotation about `axis` by `degrees`.
Quat AngleAxis(float degrees, const Vec3& axis);

/// A rotation whose +z points along `forward` and whose +y is as close to `up` as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};

}  // namespace engine
