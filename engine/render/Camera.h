#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"
#include "engine/ui/Controls.h"

namespace engine {

/// A view into the scene from its object's world pose, looking along the object's +z with its
/// +y up. Screen points are pixels from the bottom-left corner of the viewport, y up; the
/// window frontend sets the viewport size and feeds pointer positions the same way.
class Camera : public Component {
public:
    /// Vertical field of view in degrees (perspective cameras).
    float fieldOfView = 60.0f;
    /// Distances of the near and far planes in front of the camera.
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    /// Parallel projection instead of perspective.
    bool orthographic = false;
    /// Half the height of the view in world units (orthographic cameras).
    float orthographicSize = 5.0f;
    /// Size in pixels of the area the camera draws to.
    Vec2 viewportSize{1280.0f, 720.0f};
    /// Colour the view is cleared to before drawing.
    Vec4 clearColor{0.2f, 0.22f, 0.25f, 1.0f};
    /// Cameras draw in increasing depth; later ones draw over earlier ones.
    int depth = 0;
    /// The on-screen image that shows this camera's view (a map inset), set by the scene's
    /// content; none for a camera that draws to the screen.
    Ref<Image> targetImage;

    /// Viewport width over height.
    float Aspect() const;
    /// The ray from the near plane through a screen point, in world space.
    Ray ScreenPointToRay(const Vec2& screenPoint) const;
    /// Pixel position of a world point; z is its distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& worldPoint) const;
    /// The world point at pixel (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screenPoint) const;

    /// World to camera space: x right, y up, z forward (our left-handed convention).
    Mat4 ViewMatrix() const;
    /// Camera space to clip space, depth from -1 at the near plane to 1 at the far plane.
    Mat4 ProjectionMatrix() const;

private:
    // Half extents of the view at distance 1 (perspective) or of the view box (orthographic).
    Vec2 HalfExtents() const;
};

}  // namespace engine
