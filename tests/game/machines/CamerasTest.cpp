/*
 * Tests three camera components: one that orbits a machine, one that glides to a point while
 * aiming at a target, and one that jumps to a marker's pose. Each fixture builds a minimal scene
 * with its camera, and the tests then set targets or inputs, run frames and compare poses. For the
 * orbit camera the expected position is worked out independently by OrbitPoint(), from pitch, yaw,
 * distance and offset. Several tests set a target before the first frame on purpose, because a
 * camera's start step must not undo it.
 */
#include <gtest/gtest.h>

#include "engine/input/VirtualInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "tests/game/machines/MachinesTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec3;
using machines_test::SameAngle;
using machines_test::SamePoint;
using machines_test::SameRotation;

// Passed explicitly where a result depends on elapsed time, such as tweens and glides.
constexpr float kFrame = 1.0f / 60.0f;

// An orbit camera over a machine at (5, 0, 3), with a drag surface at "UI/Drag"; its object
// also carries the camera that draws the view.
class MouseOrbitScriptTest : public testing_support::SceneFixture {
protected:
    MouseOrbitScriptTest() {
        Build([&](engine::Runtime& rt) {
            machine = &rt.CreateObject("Machine");
            machine->SetPosition({5.0f, 0.0f, 3.0f});
            engine::SceneObject& ui = rt.CreateObject("UI");
            surface = &rt.CreateObject("Drag", &ui).AddComponent<engine::DragSurface>();
            camera = &rt.CreateObject("Camera");
            lens = &camera->AddComponent<engine::Camera>();
            orbit = &camera->AddComponent<game::MouseOrbitScript>();
            orbit->target = machine;
            orbit->eventTrigger = surface;
        });
    }

    // One drag event is enough: the camera keeps turning with the pointer axes on later frames
    // until EndDrag(). ASSERT_* returns from the function it is used in, which is why these
    // helpers return void.
    void Drag() { ASSERT_EQ(engine::UiEvents::Drag(Rt(), "UI/Drag", {}), engine::UiResult::Done); }
    void EndDrag() {
        ASSERT_EQ(engine::UiEvents::EndDrag(Rt(), "UI/Drag", {}), engine::UiResult::Done);
    }
    // The axes hold their values until set again, so one call gives the same pointer movement on
    // each following frame.
    void Pointer(float dx, float dy) {
        Rt().Input().SetAxis("Mouse X", dx);
        Rt().Input().SetAxis("Mouse Y", dy);
    }
    // Where the camera belongs for a pitch, yaw and distance around the machine.
    Vec3 OrbitPoint(float pitch, float yaw, float dist) const {
        return engine::QuatFromEuler({pitch, yaw, 0.0f}) * Vec3(0.0f, 0.0f, -dist) +
               machine->Position() + orbit->offset;
    }
    // Measured from the offset point, not from the machine, so a change in offset height does not
    // count as a change in distance.
    float CameraDistance() const {
        return glm::length(camera->Position() - (machine->Position() + orbit->offset));
    }

    engine::SceneObject* machine = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::Camera* lens = nullptr;
    engine::DragSurface* surface = nullptr;
    game::MouseOrbitScript* orbit = nullptr;
};

TEST_F(MouseOrbitScriptTest, StartTakesTheCamerasOwnAnglesAndUnpausesTheGame) {
    camera->SetEulerAngles({10.0f, 45.0f, 0.0f});
    Rt().SetTimeScale(0.0f);
    Frames(1);
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    // In the orbit script x is the yaw and y the pitch, the reverse of the order in Euler angles:
    // {10, 45, 0} gives x = 45 and y = 10.
    EXPECT_TRUE(SameAngle(orbit->x, 45.0f));
    EXPECT_TRUE(SameAngle(orbit->y, 10.0f));
    EXPECT_TRUE(SamePoint(camera->Position(), OrbitPoint(10.0f, 45.0f, 10.0f)));
    // One subscription for each event; a second one would handle the same drag twice.
    EXPECT_EQ(surface->onDrag.Count(), 1u);
    EXPECT_EQ(surface->onEndDrag.Count(), 1u);
    EXPECT_EQ(orbit->cam.Get(), lens);
}

TEST_F(MouseOrbitScriptTest, ADraggableTargetIsSeenFromBehindItsHeading) {
    orbit->offset = {1.0f, 0.0f, -1.0f};
    Frames(1);
    // Turned after the start frame, so the yaw of 90 can come only from SetTarget reading the
    // heading.
    machine->SetEulerAngles({0.0f, 90.0f, 0.0f});
    orbit->SetTarget(true, machine, 3.0f);
    // Until the next frame places it, the camera waits at the origin.
    EXPECT_TRUE(SamePoint(camera->Position(), Vec3(0.0f)));
    EXPECT_TRUE(orbit->canRotate);
    EXPECT_EQ(orbit->x, 90.0f);
    EXPECT_EQ(orbit->y, 30.0f);
    EXPECT_EQ(orbit->distance, 12.0f);
    // Only the height of the offset changes, from 0 to 3; its x and z parts stay as they were set.
    EXPECT_TRUE(SamePoint(orbit->offset, Vec3(1.0f, 3.0f, -1.0f)));

    Frames(1);
    EXPECT_TRUE(SamePoint(camera->Position(), OrbitPoint(30.0f, 90.0f, 12.0f)));
    EXPECT_TRUE(SameRotation(camera->Rotation(), engine::QuatFromEuler({30.0f, 90.0f, 0.0f})));
}

TEST_F(MouseOrbitScriptTest, AFixedTargetIgnoresDragsAndStillFollowsTheTarget) {
    Frames(1);
    orbit->SetTarget(false, machine, 0.0f);
    Frames(1);
    // Both a drag and pointer movement are supplied, so the unchanged angles show that the fixed
    // view refuses them and not that input was absent.
    Drag();
    Pointer(1.0f, 1.0f);
    Frames(10);
    EXPECT_EQ(orbit->x, 0.0f);
    EXPECT_EQ(orbit->y, 70.0f);
    EXPECT_TRUE(SameRotation(camera->Rotation(), engine::QuatFromEuler({70.0f, 0.0f, 0.0f})));

    // The view angles are fixed but the position is not: the camera is placed again from the
    // machine's new position.
    machine->SetPosition({-4.0f, 1.0f, 20.0f});
    Frames(1);
    EXPECT_TRUE(SamePoint(camera->Position(), OrbitPoint(70.0f, 0.0f, 10.0f)));
}

TEST_F(MouseOrbitScriptTest, ATargetSetBeforeTheCameraStartsKeepsItsView) {
    // A station may point the camera in a start step that runs before the camera's own.
    camera->SetEulerAngles({10.0f, 45.0f, 0.0f});
    orbit->SetTarget(false, machine, 0.0f);
    Frames(1);
    EXPECT_EQ(orbit->x, 0.0f);
    EXPECT_EQ(orbit->y, 70.0f);
    EXPECT_TRUE(SamePoint(camera->Position(), OrbitPoint(70.0f, 0.0f, 10.0f)));
}

TEST_F(MouseOrbitScriptTest, AFixedTargetKeepsTheDistanceOfTheTargetBeforeIt) {
    orbit->SetTarget(false, machine, 0.0f);
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 10.0f, 1e-3f);

    // A draggable target widens the distance from 10 to 12, and the fixed target set right after
    // it leaves that value alone.
    orbit->SetTarget(true, machine, 2.0f);
    orbit->SetTarget(false, machine, 0.0f);
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 12.0f, 1e-3f);
}

TEST_F(MouseOrbitScriptTest, PitchStaysWithinItsLimitsOnEveryDragFrame) {
    orbit->SetTarget(true, machine, 2.0f);
    Frames(1);
    Drag();
    Pointer(0.0f, -1.0f);  // up: pitch grows 2.4 degrees a frame
    // From 30 degrees the limit of 80 is reached after 21 frames (50 / 2.4), so the rest of the
    // loop pushes against it. Checking inside the loop catches a single frame of overshoot, which
    // a check at the end would miss.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_LE(orbit->y, 80.0f) << "frame " << i;
    }
    EXPECT_EQ(orbit->y, 80.0f);
    Pointer(0.0f, 3.0f);
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_GE(orbit->y, -20.0f) << "frame " << i;
    }
    EXPECT_EQ(orbit->y, -20.0f);
    EXPECT_TRUE(SameAngle(camera->EulerAngles().x, -20.0f));
}

TEST_F(MouseOrbitScriptTest, YawAccumulatesWithoutWrapping) {
    orbit->SetTarget(true, machine, 2.0f);
    Frames(1);
    Drag();
    Pointer(1.0f, 0.0f);  // 5 degrees a frame, whatever the frame time
    // 144 x 5 = 720 degrees, two full turns. The stored yaw keeps the whole sum, while the
    // camera's rotation is the same as at 0.
    Frames(144, kFrame);
    EXPECT_NEAR(orbit->x, 720.0f, 1e-2f);
    EXPECT_TRUE(SameAngle(camera->EulerAngles().y, 0.0f));
}

TEST_F(MouseOrbitScriptTest, TheEndOfADragStopsTheTurning) {
    orbit->SetTarget(true, machine, 2.0f);
    Frames(1);
    // The pointer keeps moving for the rest of this test, so only the drag events decide whether
    // the yaw changes.
    Pointer(1.0f, 0.0f);
    Frames(3);  // pointer moving but no drag yet
    EXPECT_EQ(orbit->x, 0.0f);
    Drag();
    Frames(1);
    EXPECT_NEAR(orbit->x, 5.0f, 1e-4f);
    EndDrag();
    Frames(3);
    EXPECT_NEAR(orbit->x, 5.0f, 1e-4f);
    EXPECT_FALSE(orbit->isDrag);
}

TEST_F(MouseOrbitScriptTest, WithTheGameManagerFlagTheEditorTargetIsOrbitedDraggably) {
    orbit->gameManager = true;
    // Set before the first frame, because with the flag on the heading is read when the camera
    // starts.
    machine->SetEulerAngles({0.0f, 90.0f, 0.0f});
    Frames(1);
    EXPECT_TRUE(orbit->canRotate);
    EXPECT_EQ(orbit->x, 90.0f);
    EXPECT_EQ(orbit->y, 30.0f);
    EXPECT_EQ(orbit->offset.y, 2.0f);
    EXPECT_TRUE(SamePoint(camera->Position(), OrbitPoint(30.0f, 90.0f, 12.0f)));
}

TEST_F(MouseOrbitScriptTest, AMachineMovedByATweenIsFollowedInTheSameFrame) {
    Frames(1);
    // The camera must be placed after the tween has moved the machine in each frame. Placed before
    // it, the camera would trail by a frame's movement, about 0.16 units on average for 9.9 units
    // in one second, far beyond the 1e-4 tolerance. The 30 frames cover half the tween, so the
    // machine is still under way throughout.
    const Vec3 behind = camera->Position() - machine->Position();
    engine::Tween::MoveTo(*machine, {12.0f, 0.0f, -4.0f}, 1.0f);
    for (int f = 0; f < 30; ++f) {
        Frames(1, kFrame);
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_TRUE(SamePoint(camera->Position() - machine->Position(), behind, 1e-4f));
    }
}

class LookAtScriptTest : public testing_support::SceneFixture {
protected:
    LookAtScriptTest() {
        Build([&](engine::Runtime& rt) {
            first = &rt.CreateObject("WeldPoint1");
            next = &rt.CreateObject("WeldPoint2");
            next->SetPosition({10.0f, 0.0f, 0.0f});
            camera = &rt.CreateObject("MapCamera");
            camera->SetPosition({0.0f, 10.0f, 0.0f});
            map = &camera->AddComponent<game::LookAtScript>();
        });
    }

    // Compares the direction to the object with the camera's forward axis; the bound allows an
    // error of about a quarter of a degree.
    bool AimsAt(const engine::SceneObject& o) const {
        const Vec3 to = glm::normalize(o.Position() - camera->Position());
        return glm::dot(to, camera->Forward()) > 1.0f - 1e-5f;
    }

    engine::SceneObject* first = nullptr;
    engine::SceneObject* next = nullptr;
    engine::SceneObject* camera = nullptr;
    game::LookAtScript* map = nullptr;
};

// An empty target must neither turn the camera nor log an error.
TEST_F(LookAtScriptTest, WithoutATargetTheCameraStaysAsItIs) {
    const engine::Quat start = camera->Rotation();
    Frames(5);
    EXPECT_TRUE(SameRotation(camera->Rotation(), start));
    EXPECT_TRUE(SamePoint(camera->Position(), Vec3(0.0f, 10.0f, 0.0f)));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LookAtScriptTest, ChangeTargetGlidesWithAnEaseOutWhileAimingAtTheNewTarget) {
    map->target = first;
    Frames(1);
    EXPECT_TRUE(AimsAt(*first));

    const Vec3 moveTo{10.0f, 10.0f, -10.0f};
    map->ChangeTarget(next, moveTo);
    // While it glides, each frame's aim is taken from where the glide has put it.
    for (int f = 0; f < 9; ++f) {
        Frames(1, kFrame);  // nine frames, a tenth of the glide, cover half the way
        ASSERT_TRUE(AimsAt(*next)) << "frame " << f;
    }
    EXPECT_TRUE(SamePoint(camera->Position(), Vec3(5.0f, 10.0f, -5.0f), 0.05f));

    // With the nine frames before, 99 frames make 1.65 s, past the end of the 1.5 s glide.
    Frames(90, kFrame);
    EXPECT_TRUE(SamePoint(camera->Position(), moveTo));
    EXPECT_TRUE(AimsAt(*next));

    // The aim goes on following the target after the glide has ended.
    next->SetPosition({-3.0f, 0.0f, 4.0f});
    Frames(1);
    EXPECT_TRUE(AimsAt(*next));
}

TEST_F(LookAtScriptTest, TheGlideRunsOnGameTime) {
    map->ChangeTarget(next, {10.0f, 10.0f, -10.0f});
    Rt().SetTimeScale(0.0f);
    // Two seconds of frames, longer than the whole glide, yet with the time scale at 0 the camera
    // must not leave its starting point.
    Frames(120, kFrame);
    EXPECT_TRUE(SamePoint(camera->Position(), Vec3(0.0f, 10.0f, 0.0f)));
}

class CustomMinimapTest : public testing_support::SceneFixture {
protected:
    CustomMinimapTest() {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& station = rt.CreateObject("Station");
            // The parent is moved and turned, so the marker's local and world poses differ and
            // copying the local one would fail the test.
            station.SetPosition({2.0f, 0.0f, 2.0f});
            station.SetEulerAngles({0.0f, 90.0f, 0.0f});
            marker = &rt.CreateObject("MapMarker", &station);
            marker->SetLocalPosition({0.0f, 15.0f, -4.0f});
            marker->SetLocalEulerAngles({60.0f, 0.0f, 0.0f});
            camera = &rt.CreateObject("MiniMapCamera");
            minimap = &camera->AddComponent<game::CustomMinimap>();
        });
        Frames(1);
    }

    engine::SceneObject* marker = nullptr;
    engine::SceneObject* camera = nullptr;
    game::CustomMinimap* minimap = nullptr;
};

TEST_F(CustomMinimapTest, SetTargetJumpsToTheMarkersWorldPoseAtOnce) {
    minimap->SetTarget(marker);
    // No frame runs between the call and this check: the pose has to be set inside SetTarget
    // itself.
    EXPECT_TRUE(SamePoint(camera->Position(), marker->Position()));
    EXPECT_TRUE(SameRotation(camera->Rotation(), marker->Rotation()));

    // It jumps, it does not follow.
    marker->SetPosition({0.0f, 0.0f, 0.0f});
    const Vec3 placed = camera->Position();
    Frames(3);
    EXPECT_TRUE(SamePoint(camera->Position(), placed));
}

TEST_F(CustomMinimapTest, AnEmptyMarkerLeavesTheCameraWhereItIs) {
    // Gives the camera a distinctive pose first, so a reset to the origin on the empty marker
    // would be noticed.
    minimap->SetTarget(marker);
    const Vec3 placed = camera->Position();
    const engine::Quat turned = camera->Rotation();
    minimap->SetTarget(nullptr);
    Frames(2);
    EXPECT_TRUE(SamePoint(camera->Position(), placed));
    EXPECT_TRUE(SameRotation(camera->Rotation(), turned));
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
