/*
 * Tolerant comparisons for gtest's EXPECT_TRUE that accept different numbers for the same pose
 * and, on a mismatch, report both values.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"

namespace machines_test {

// Shortest turn between two angles, so 359.9 and -0.1 read as equal.
inline float AngleGap(float a, float b) {
    // fmod keeps the sign of a - b and leaves d between -360 and 360, so one correction is enough:
    // 10 against 350 gives -340, then 20.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return std::abs(d);
}

inline ::testing::AssertionResult SameAngle(float actual, float expected, float tolerance = 1e-2f) {
    if (AngleGap(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

inline ::testing::AssertionResult SameRotation(const engine::Quat& a, const engine::Quat& b) {
    // q and -q are the same rotation, hence the abs. For unit quaternions, which this needs, the
    // limit allows about 0.16 degrees between them.
    if (std::abs(glm::dot(a, b)) > 1.0f - 1e-6f) return ::testing::AssertionSuccess();
    const engine::Vec3 ea = engine::EulerFromQuat(a);
    const engine::Vec3 eb = engine::EulerFromQuat(b);
    return ::testing::AssertionFailure()
           << "Euler (" << ea.x << ", " << ea.y << ", " << ea.z << ") is not (" << eb.x << ", "
           << eb.y << ", " << eb.z << ")";
}

inline ::testing::AssertionResult SamePoint(const engine::Vec3& a, const engine::Vec3& b,
                                            float tolerance = 1e-3f) {
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace machines_test
