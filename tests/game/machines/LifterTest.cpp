/*
 * Tests a chain lifter steered by four stick axes: its turning and travel, the box that limits it,
 * the indicator under its ray, and the parts its hook takes hold of. A shared fixture builds the
 * lifter above a floor, and each test then sets positions and sticks, runs frames and compares the
 * resulting poses or joint state. The lifter starts without control, so tests that steer it must
 * set canControl first. The hook tests rebuild the scene per level index, because what may be
 * hooked depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "game/assembly/Pickables.h"
#include "game/machines/CraneLifterScript.h"
#include "tests/game/assembly/CarTestSupport.h"
#include "tests/game/machines/MachinesTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using machines_test::SameAngle;
using machines_test::SamePoint;

constexpr float kFrame = 1.0f / 60.0f;

// The chain lifter over a floor: its hook (on the ignore-ray-cast layer) and its ray origin
// hang below it, the ray looking straight down.
class Lifter : public testing_support::SceneFixture {
protected:
    Lifter() { BuildLifter(0); }

    // Reassigns the fixture's pointers, so a test that wants another level calls Restart() first,
    // then this, and only then reads lifter or hook.
    void BuildLifter(int levelIndex) {
        Build([&](engine::Runtime& rt) {
            car_test::Station(rt, levelIndex, {}, &log);
            SceneObject& floor = rt.CreateObject("Floor");
            // The box is one unit high, so its top face lies at y = 0 and heights over the floor
            // can be read straight from y.
            floor.SetPosition({0, -0.5f, 0});
            floor.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});

            object = &rt.CreateObject("Lifter");
            object->SetPosition({0, 6, 0});
            object->AddComponent<engine::RigidBody>().SetKinematic(true);
            lifter = &object->AddComponent<game::CraneLifterScript>();
            lifter->boundry = {
                .minX = -50, .minY = 2, .maxX = 50, .maxY = 8, .minZ = -50, .maxZ = 50};
            hook = &rt.CreateObject("Hook", object);
            // With the lifter at y = 6 this puts the hook at y = 5, the height at which the hook
            // tests place their chassis and parts.
            hook->SetLocalPosition({0, -1, 0});
            // The ray starts at the centre of the hook's own sphere, so the hook has to be on a
            // layer that ray casts skip.
            hook->SetLayer(engine::kIgnoreRaycastLayer);
            auto& volume = hook->AddComponent<engine::SphereCollider>();
            volume.SetTrigger(true);
            volume.SetRadius(0.3f);
            lifter->joint = &hook->AddComponent<engine::PhysicsJoint>();
            ray = &rt.CreateObject("RayOrigin", hook);
            // A pitch of +90 degrees about x turns the forward axis from +z to straight down; -90
            // would make it look up.
            ray->SetLocalEulerAngles({90, 0, 0});
            lifter->rayOrigin = ray;
            lifter->indictor = &rt.CreateObject("Indicator");
        });
    }

    // h turns the lifter, v raises or lowers it, h1 pushes it sideways and v1 forward. All four
    // are set on each call and hold until the next one, so no push is left over from an earlier
    // step.
    void Sticks(float h, float v, float h1, float v1) {
        engine::VirtualInput& in = Rt().Input();
        in.SetAxis("Horizontal", h);
        in.SetAxis("Vertical", v);
        in.SetAxis("Horizontal1", h1);
        in.SetAxis("Vertical1", v1);
    }

    car_test::EventLog* log = nullptr;
    SceneObject* object = nullptr;
    game::CraneLifterScript* lifter = nullptr;
    SceneObject* hook = nullptr;
    SceneObject* ray = nullptr;
};

// Each coordinate is clamped by itself. In the second case x would go from 49 to 51.5 and is held
// at 50, while z still gains its full 2.5. The first case shows that the clamp works even when no
// stick is pushed.
TEST_F(Lifter, TheBoxHoldsTheLifterOneCoordinateAtATime) {
    struct Case {
        const char* what;
        Vec3 start;
        float v, h1, v1;
        Vec3 expected;
    };
    // Half a second of travel at 5 units per second: 2.5 units a push.
    const Case cases[] = {
        {"outside on every side, sticks centred", {90, 20, -90}, 0, 0, 0, {50, 8, -50}},
        {"into the x wall, z still travels", {49, 5, 0}, 0, 1, 1, {50, 5, 2.5f}},
        {"down onto the floor of the box", {0, 3, 0}, -1, 0, 0, {0, 2, 0}},
        {"up through the ceiling, x travels back", {10, 7, 0}, 1, -1, 0, {7.5f, 8, 0}},
        {"inside, nothing pushed", {1, 4, 1}, 0, 0, 0, {1, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object->SetPosition(c.start);
        // The identity rotation (w comes first) makes the sideways push run along world x and the
        // forward push along world z, as the expected points assume.
        object->SetRotation(engine::Quat(1, 0, 0, 0));
        lifter->canControl = true;
        Sticks(0, c.v, c.h1, c.v1);
        Frames(30, kFrame);
        EXPECT_TRUE(SamePoint(object->Position(), c.expected, 1e-3f));
    }
}

// canControl is left at its starting value of false. The position lies outside the box on every
// axis, so this also shows that the clamp is skipped, not just the sticks.
TEST_F(Lifter, WithoutControlTheLifterStaysWhereALevelPutsIt) {
    object->SetPosition({90, 20, -90});
    Sticks(1, 1, 1, 1);
    Frames(30, kFrame);
    EXPECT_TRUE(SamePoint(object->Position(), {90, 20, -90}));
    EXPECT_TRUE(SameAngle(object->EulerAngles().y, 0));
}

TEST_F(Lifter, AnAxisMovesOnlyPastThreeTenths) {
    struct Case {
        float value;
        bool moves;
    };
    for (const Case& c :
         {Case{0.3f, false}, Case{-0.3f, false}, Case{0.31f, true}, Case{-0.31f, true}}) {
        SCOPED_TRACE(testing::Message() << "axis value " << c.value);
        lifter->canControl = true;
        object->SetPosition({0, 5, 0});
        object->SetRotation(engine::Quat(1, 0, 0, 0));
        // Pushes one axis at a time and takes a new starting pose for each, so that movement from
        // one axis cannot hide another that stays still.
        for (int axis = 0; axis < 4; ++axis) {
            Sticks(axis == 0 ? c.value : 0, axis == 1 ? c.value : 0, axis == 2 ? c.value : 0,
                   axis == 3 ? c.value : 0);
            const Vec3 before = object->Position();
            const engine::Quat turned = object->Rotation();
            // A single long frame makes a push just past the threshold large enough to stand clear
            // of the comparison tolerance.
            Frames(1, 0.25f);
            const bool moved = !SamePoint(object->Position(), before, 1e-5f) ||
                               !machines_test::SameRotation(object->Rotation(), turned);
            EXPECT_EQ(moved, c.moves) << "axis " << axis;
        }
    }
}

// After a turn by a about the vertical, the sideways push travels along the lifter's own
// right direction and the forward push along its own forward direction, both turned by a
// once (after a quarter turn, right is the start's back); up and down stay vertical.
TEST_F(Lifter, TravelRunsAlongTheLiftersOwnTurnedAxes) {
    lifter->canControl = true;
    float turned = 0.0f;
    for (float heading : {0.0f, 30.0f, 45.0f, 90.0f, 180.0f}) {
        SCOPED_TRACE(testing::Message() << "heading " << heading);
        Sticks(1, 0, 0, 0);  // 30 degrees per second
        // Turns only by the difference from the last heading: from 30 to 45 degrees is 15 / 30 *
        // 60 = 30 frames. The stick is always +1, so the headings must be listed in rising order.
        // Rounding keeps a float just below a whole number from losing a frame.
        Frames(static_cast<int>(std::lround((heading - turned) / 30.0f * 60.0f)), kFrame);
        turned = heading;
        Sticks(0, 0, 0, 0);
        Frames(1, kFrame);
        EXPECT_TRUE(SameAngle(object->EulerAngles().y, heading, 0.05f));

        const float a = glm::radians(heading);
        const Vec3 right{std::cos(a), 0, -std::sin(a)};
        const Vec3 forward{std::sin(a), 0, std::cos(a)};
        EXPECT_TRUE(SamePoint(object->Right(), right, 1e-3f));
        struct Push {
            float v, h1, v1;
            Vec3 direction;
        };
        // The upward push is followed by an equal downward one, so the height returns to 6 after
        // each heading and the ceiling at 8 never cuts a push short.
        for (const Push& p : {Push{0, 1, 0, right}, Push{0, 0, 1, forward},
                              Push{1, 0, 0, Vec3(0, 1, 0)}, Push{-1, 0, 0, Vec3(0, -1, 0)}}) {
            const Vec3 before = object->Position();
            Sticks(0, p.v, p.h1, p.v1);
            Frames(6, kFrame);  // 0.1 s: half a unit
            EXPECT_TRUE(SamePoint(object->Position() - before, p.direction * 0.5f, 1e-3f));
            Sticks(0, 0, 0, 0);
        }
    }
}

TEST_F(Lifter, TheIndicatorMarksTheRayHitOnlyUnderControl) {
    SceneObject& indicator = *lifter->indictor;
    indicator.SetPosition({7, 7, 7});
    Frames(2, kFrame);
    EXPECT_TRUE(SamePoint(indicator.Position(), {7, 7, 7}));  // uncontrolled: not updated

    lifter->canControl = true;
    object->SetPosition({3, 6, -2});
    Frames(1, kFrame);
    // The hook and ray origin sit straight below the lifter, so the hit has the lifter's x and z.
    EXPECT_TRUE(SamePoint(indicator.Position(), {3, 0.5f, -2}));  // floor hit, raised by 0.5
    EXPECT_GT(lifter->hit.distance, 0.0f);

    ray->SetLocalEulerAngles({-90, 0, 0});  // looking up: the ray misses
    object->SetPosition({-4, 6, 4});
    Frames(1, kFrame);
    // A miss leaves the indicator at the last hit, although the lifter has moved on to (-4, 6, 4).
    EXPECT_TRUE(SamePoint(indicator.Position(), {3, 0.5f, -2}));
}

// ---------------------------------------------------------------------------------------------
// The hook

class LifterHook : public Lifter {
protected:
    struct Chassis {
        SceneObject* object = nullptr;
        engine::RigidBody* body = nullptr;
        engine::MeshCollider* mesh = nullptr;
    };

    // A welded chassis: its body carries the rigid body, its frame a triangle mesh, and a
    // child on the roof is tagged "Body".
    Chassis MakeChassis(const Vec3& at) {
        Chassis c;
        Build([&](engine::Runtime& rt) {
            c.object = &rt.CreateObject("Chassis");
            c.object->SetPosition(at);
            c.body = &c.object->AddComponent<engine::RigidBody>();
            // Kinematic, so it stays where it was put until the hook takes it.
            c.body->SetKinematic(true);
            SceneObject& frame = rt.CreateObject("Frame", c.object);
            c.mesh = &frame.AddComponent<engine::MeshCollider>();
            c.mesh->SetMesh(engine::Mesh::Box({2, 0.5f, 4}));
            SceneObject& roof = rt.CreateObject("Roof", c.object);
            roof.SetLocalPosition({0, 0.4f, 0});
            // The tag sits on a child while the rigid body is on the parent, so the hook has to
            // get from the collider it touches to the body above it.
            roof.SetTag("Body");
            roof.AddComponent<engine::BoxCollider>().SetSize({1, 0.3f, 1});
        });
        return c;
    }

    SceneObject* MakePart(const Vec3& at) {
        SceneObject* part = nullptr;
        Build([&](engine::Runtime& rt) {
            part = &rt.CreateObject("Part");
            part->SetPosition(at);
            part->SetTag("Pickable");
            part->AddComponent<engine::RigidBody>().SetKinematic(true);
            part->AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
            part->AddComponent<game::Pickables>().partName = "Bonnet";
        });
        return part;
    }
};

TEST_F(LifterHook, TheWeldedBodyIsHookedAtTheWeldingStationOnly) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "level index " << level);
        Restart();
        BuildLifter(level);
        // The roof's centre is at 4.6 + 0.4 = 5, exactly the hook's centre, so the two overlap
        // from the start.
        const Chassis c = MakeChassis({0, 4.6f, 0});  // its roof touches the hook at (0, 5, 0)
        Frames(2, kFrame);
        const engine::PhysicsJoint& joint = *lifter->joint;
        if (level == 0) {
            EXPECT_EQ(joint.ConnectedBody().Get(), c.body);
            // The body becomes dynamic when hooked, and physics engines commonly need a convex
            // shape for a moving mesh collider, so both changes are checked together.
            EXPECT_TRUE(c.mesh->Convex());
            EXPECT_FALSE(c.body->IsKinematic());
            Frames(60, kFrame);  // it hangs instead of falling
            // A second of free fall would cover nearly 5 units and take it from 4.6 to well below
            // 3.
            EXPECT_GT(c.object->Position().y, 3.0f);
        } else {
            EXPECT_FALSE(joint.ConnectedBody());
            EXPECT_FALSE(c.mesh->Convex());
            EXPECT_TRUE(c.body->IsKinematic());
        }
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(LifterHook, APickablePartIsHookedAtEveryStationWhateverTheControl) {
    for (int level : {0, 1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "level index " << level);
        Restart();
        BuildLifter(level);
        // The part reaches from 4.7 to 5.1, so it overlaps the hook's sphere around y = 5 without
        // the lifter having to move.
        SceneObject* part = MakePart({0, 4.9f, 0});
        Frames(2, kFrame);
        auto* body = part->GetComponent<engine::RigidBody>();
        EXPECT_EQ(lifter->joint->ConnectedBody().Get(), body);
        EXPECT_FALSE(body->IsKinematic());
        // The link runs both ways: the joint holds the part's body, and the part knows the joint
        // that carries it.
        EXPECT_EQ(part->GetComponent<game::Pickables>()->joint.Get(), lifter->joint.Get());
        EXPECT_FALSE(lifter->canControl);
    }
}

}  // namespace
