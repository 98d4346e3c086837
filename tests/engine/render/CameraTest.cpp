/*
 * Checks how a camera converts between screen pixels and world space, in perspective and
 * orthographic mode. The fixture places a camera off the origin with a tilt and a turn, so a
 * mistake that cancels out for an unrotated camera shows up here. Pixels become rays, points on
 * those rays are projected back, and the results must meet. The last test resets the rotation so
 * that angles and depths can be read straight from the axes.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            auto& o = rt.CreateObject("Camera");
            o.SetPosition(Vec3(1, 2, -10));
            o.SetEulerAngles(Vec3(20, 30, 0));
            cam = &o.AddComponent<Camera>();
        });
        cam->viewportSize = Vec2(800, 600);
    }
    Camera* cam = nullptr;
};

TEST_F(CameraTest, RayThroughScreenCentreRunsAlongTheViewAxis) {
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        // Half of the 800 by 600 viewport set in SetUp, so this pixel lies on the view axis.
        const engine::Ray ray = cam->ScreenPointToRay(Vec2(400, 300));
        const Vec3 forward = cam->Owner().Forward();
        ExpectNear(ray.direction, forward);
        // The ray starts on the near plane, not at the camera's position.
        ExpectNear(ray.origin, cam->Owner().Position() + forward * cam->nearClip);
    }
}

TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (const Vec2 px : {Vec2(0, 0), Vec2(800, 600), Vec2(123, 456), Vec2(700, 20)}) {
            const engine::Ray ray = cam->ScreenPointToRay(px);
            const Vec3 screen = cam->WorldToScreenPoint(ray.GetPoint(7.0f));
            EXPECT_NEAR(screen.x, px.x, 1e-2f) << "ortho " << ortho;
            EXPECT_NEAR(screen.y, px.y, 1e-2f) << "ortho " << ortho;
            // The projected point keeps its depth in z, which is what lets it be turned back into
            // the same world point.
            ExpectNear(cam->ScreenToWorldPoint(screen), ray.GetPoint(7.0f), 1e-3f);
        }
    }
}

TEST_F(CameraTest, TopOfTheScreenIsUpAndTheFieldOfViewIsVertical) {
    // The quaternion takes w first, so this is no rotation: forward is +z, as the angle and the
    // far-plane point below assume.
    cam->Owner().SetRotation(engine::Quat(1, 0, 0, 0));
    const engine::Ray top = cam->ScreenPointToRay(Vec2(400, 600));
    // From the centre to the top edge is half the field of view, so 30 degrees here means 60 from
    // bottom to top.
    EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30.0f, 1e-3f);
    const engine::Ray right = cam->ScreenPointToRay(Vec2(800, 300));
    EXPECT_GT(right.direction.x, 0.0f);
    // The projection maps the near and far planes to depth -1 and 1.
    const auto clip = cam->ProjectionMatrix() * cam->ViewMatrix() *
                      engine::Vec4(cam->Owner().Position() + Vec3(0, 0, cam->farClip), 1);
    EXPECT_NEAR(clip.z / clip.w, 1.0f, 1e-4f);
}

}  // namespace
