/*
 * Converts between pixels, world space and clip space for one camera. The point and ray
 * conversions go through HalfExtents and the owner's pose, and the matrices are built from the
 * same fields and pose, so picking agrees with what is drawn. Nothing is cached: a changed field
 * or pose counts from the next call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

float Camera::Aspect() const {
    return viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;
}

Vec2 Camera::HalfExtents() const {
    // A 60 degree view gives tan(30 degrees), about 0.577; at 1280 by 720 the half width is then
    // about 1.026.
    const float halfHeight =
        orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
    return Vec2(halfHeight * Aspect(), halfHeight);
}

Ray Camera::ScreenPointToRay(const Vec2& screenPoint) const {
    const Vec2 ndc(screenPoint.x / viewportSize.x * 2.0f - 1.0f,
                   screenPoint.y / viewportSize.y * 2.0f - 1.0f);
    const Vec2 half = HalfExtents();
    const SceneObject& o = Owner();
    const Quat rotation = o.Rotation();
    if (orthographic) {
        const Vec3 local(ndc.x * half.x, ndc.y * half.y, nearClip);
        return Ray{o.Position() + rotation * local, rotation * kForward};
    }
    const Vec3 direction = glm::normalize(rotation * Vec3(ndc.x * half.x, ndc.y * half.y, 1.0f));
    // Starts on the near plane, where drawing starts.
    const float toNear = nearClip / glm::dot(direction, rotation * kForward);
    // toNear is measured along the slanted ray, as the near distance over the cosine to the view
    // axis: 0.3 at 60 degrees off axis gives 0.6.
    return Ray{o.Position() + direction * toNear, direction};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& worldPoint) const {
    const SceneObject& o = Owner();
    const Vec3 local = glm::inverse(o.Rotation()) * (worldPoint - o.Position());
    const Vec2 half = HalfExtents();
    Vec2 ndc(local.x / half.x, local.y / half.y);
    // Needs a z other than 0. Behind the camera z is negative, and x and y come out mirrored.
    if (!orthographic) ndc /= local.z;
    return Vec3((ndc.x + 1.0f) * 0.5f * viewportSize.x, (ndc.y + 1.0f) * 0.5f * viewportSize.y,
                local.z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screenPoint) const {
    const Vec2 ndc(screenPoint.x / viewportSize.x * 2.0f - 1.0f,
                   screenPoint.y / viewportSize.y * 2.0f - 1.0f);
    const Vec2 half = HalfExtents();
    // Undoes the divide by depth in WorldToScreenPoint, so each method reverses the other.
    const float scale = orthographic ? 1.0f : screenPoint.z;
    const Vec3 local(ndc.x * half.x * scale, ndc.y * half.y * scale, screenPoint.z);
    return Owner().Position() + Owner().Rotation() * local;
}

Mat4 Camera::ViewMatrix() const {
    const SceneObject& o = Owner();
    // Built from position and rotation alone, so the owner's scale does not enter the view.
    const Mat4 world = glm::translate(Mat4(1.0f), o.Position()) * glm::mat4_cast(o.Rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        const Vec2 half = HalfExtents();
        return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

}  // namespace engine
