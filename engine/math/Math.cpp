#include "engine/math/Math.h"

#include <cmath>

namespace engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

float WrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a value just below 0 can round to exactly 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 EulerFromQuat(const Quat& rotation) {
    // R = Ry * Rx * Rz; glm matrices are column-major, so r(row, col) = m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto r = [&m](int row, int col) { return m[col][row]; };
    const float sinX = glm::clamp(-r(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        y = std::atan2(-r(2, 0), r(0, 0));
        z = 0.0f;
    }
    return Vec3(WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
                WrapDegrees(glm::degrees(z)));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace engine
