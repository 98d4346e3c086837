/*
 * Checks when a dynamic body falls asleep, what holds while it sleeps, and what wakes it. The
 * tests start from the same crate dropped onto a floor, and call Rest before relying on sleep,
 * since it steps until the crate has settled and records where it lies. The wake cases share one
 * test body but rebuild the scene for each case, then act once, step, and compare the crate's
 * position with the recorded one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsScene.h"

namespace {

using engine::RigidBody;
using engine::SceneObject;
using engine::Vec3;
using physics_test::Body;
using physics_test::PhysicsScene;

// A crate at rest on a floor, asleep, and what the game or the world does to it.
class SleepTest : public PhysicsScene {
protected:
    void SetUp() override {
        // The floor's top is at y = 0. The crate's underside starts at 0.1, so it drops a little
        // and comes to rest with its centre near 0.5.
        floor = &Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        crate = &Box("Crate", Vec3(0, 0.6f, 0), Vec3(1), false, Body::Dynamic);
        body = crate->GetComponent<RigidBody>();
    }
    // Settles the crate and lets it fall asleep: two seconds of rest after the drop.
    void Rest() {
        Steps(200);
        ASSERT_TRUE(body->IsSleeping());
        rested = crate->Position();
    }

    SceneObject* floor = nullptr;
    SceneObject* crate = nullptr;
    RigidBody* body = nullptr;
    // Meaningful only after Rest; the wake cases measure movement from here.
    Vec3 rested{0, 0, 0};
};

TEST_F(SleepTest, ARestingBodySleepsWhereItCameToRestAndAKinematicOneNever) {
    SceneObject& arm = Box("Arm", Vec3(5, 3, 0), Vec3(0.5f), false, Body::Kinematic);
    Rest();
    EXPECT_NEAR(rested.y, 0.5f, 0.02f);
    EXPECT_FALSE(arm.GetComponent<RigidBody>()->IsSleeping());
    // An unchanged version after 100 more steps shows that no step wrote the transform, which
    // comparing positions alone could not.
    const std::uint64_t version = crate->TransformVersion();
    Steps(100);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(crate->TransformVersion(), version);  // not written back while asleep
    EXPECT_EQ(body->Velocity(), Vec3(0, 0, 0));
}

// Makes protected fixture members public, because the case lambdas below are not members and reach
// the scene only through a Waking reference.
class Waking : public SleepTest {
public:
    SceneObject& Crate() { return *crate; }
    SceneObject& FloorObject() { return *floor; }
    RigidBody& CrateBody() { return *body; }
    using PhysicsScene::Box;
    using PhysicsScene::Steps;
    using testing_support::SceneFixture::Build;
};

// Trigger contacts of a sleeping body stand as they were, and scenery's triggers that come to it
// while it sleeps still meet it.
TEST_F(SleepTest, ASleepingBodysTriggerContactsStandAndTriggersMovedOntoItMeetIt) {
    // The zone surrounds the crate from the start, so its enter is logged during Rest and cleared
    // with the journal. The gate waits at x = 8, out of reach.
    SceneObject& zone = Box("Zone", Vec3(0, 0.5f, 0), Vec3(3), true);
    SceneObject& gate = Box("Gate", Vec3(8, 0.5f, 0), Vec3(1), true);
    Rest();
    journal.clear();
    Steps(3);
    EXPECT_EQ(Of("Zone"), (std::vector<std::string>{"Zone:stay:Crate", "Zone:stay:Crate",
                                                    "Zone:stay:Crate"}));
    gate.SetPosition(Vec3(0, 0.5f, 0));
    Steps(1);
    EXPECT_EQ(Of("Gate"), (std::vector<std::string>{"Gate:enter:Crate", "Gate:stay:Crate"}));
    gate.SetPosition(Vec3(8, 0.5f, 0));
    // An inactive object hears no callbacks, so the end of this contact is checked from the
    // crate's side.
    zone.SetActive(false);
    journal.clear();
    Steps(1);
    EXPECT_EQ(Of("Gate"), (std::vector<std::string>{"Gate:exit:Crate"}));
    EXPECT_EQ(Count("Crate:exit:Zone"), 1);  // the zone's own object is out
}

struct WakeCase {
    const char* name;
    std::function<void(Waking&)> act;  // done once, the crate asleep
    int steps;                            // steps after it
    // The thresholds sit well above any settling jitter, so a crate that stayed asleep fails the
    // check.
    std::function<bool(const Vec3&, const Vec3&)> moved;  // (rested, now): woke and moved
};

TEST_F(Waking, WhatTouchesHooksOrMovesASleepingBodyWakesIt) {
    const WakeCase cases[] = {
        {"its object moved by the game", [](Waking& w) {
             // Still asleep, the crate would hang at y = 3. Awake, it falls more than a metre in
             // 25 steps.
             w.Crate().SetPosition(Vec3(0, 3, 0));
         }, 25, [](const Vec3&, const Vec3& now) { return now.y < 2.9f; }},
        {"a velocity given", [](Waking& w) {
             w.CrateBody().SetVelocity(Vec3(0, 4, 0));
         }, 5, [](const Vec3& r, const Vec3& now) { return now.y > r.y + 0.2f; }},
        {"a force given", [](Waking& w) {
             w.CrateBody().AddForce(Vec3(0, 600, 0));
         }, 3, [](const Vec3& r, const Vec3& now) { return now.y > r.y + 0.05f; }},
        {"made kinematic and dynamic again, then moved", [](Waking& w) {
             w.CrateBody().SetKinematic(true);
             // A step after each change lets the world take up the kinematic state and then the
             // new position before the body turns dynamic.
             w.Steps(1);
             w.Crate().SetPosition(Vec3(0, 2, 0));
             w.Steps(1);
             w.CrateBody().SetKinematic(false);
         }, 25, [](const Vec3&, const Vec3& now) { return now.y < 1.9f; }},
        {"the scenery under it taken away", [](Waking& w) {
             w.FloorObject().SetActive(false);
         }, 25, [](const Vec3& r, const Vec3& now) { return now.y < r.y - 0.5f; }},
        {"the scenery under it moved down", [](Waking& w) {
             auto& f = w.FloorObject();
             // The crate has 1 unit to fall, which 50 steps (one second) leave ample time for.
             f.SetPosition(f.Position() + Vec3(0, -1, 0));
         }, 50, [](const Vec3& r, const Vec3& now) { return now.y < r.y - 0.9f; }},
        {"a kinematic arm pushing into it", [](Waking& w) {
             // The arm's face starts at x = -0.7, 0.2 short of the crate. Twenty moves of 0.03
             // make 0.6, so the crate is pushed about 0.4.
             SceneObject& arm = w.Box("Pusher", Vec3(-1.2f, 0.5f, 0), Vec3(1), false,
                                      Body::Kinematic);
             for (int i = 0; i < 20; ++i) {
                 arm.SetPosition(arm.Position() + Vec3(0.03f, 0, 0));
                 w.Steps(1);
             }
         }, 1, [](const Vec3& r, const Vec3& now) { return now.x > r.x + 0.2f; }},
        {"a body dropped onto it, off its edge", [](Waking& w) {
             // Spans x = 0.35 to 0.85 while the crate ends at 0.5, so it lands on the edge and
             // knocks the crate; a shift of a millimetre is enough.
             w.Box("Dropped", Vec3(0.6f, 2.0f, 0), Vec3(0.5f), false,
                                         Body::Dynamic);
         }, 60, [](const Vec3& r, const Vec3& now) {
             return glm::length(now - r) > 1e-3f;
         }},
        {"a joint taking it up", [](Waking& w) {
             // Being a trigger, the hook cannot push the crate, so only the joint can lift it. It
             // rises 25 times 0.04, one unit in all.
             SceneObject& hook = w.Box("Hook", Vec3(0, 1.5f, 0), Vec3(0.2f), true,
                                       Body::Kinematic);
             w.Build([&](engine::Runtime&) {
                 hook.AddComponent<engine::PhysicsJoint>().SetConnectedBody(&w.CrateBody());
             });
             for (int i = 0; i < 25; ++i) {
                 hook.SetPosition(hook.Position() + Vec3(0, 0.04f, 0));
                 w.Steps(1);
             }
         }, 1, [](const Vec3& r, const Vec3& now) { return now.y > r.y + 0.5f; }},
        {"the world's gravity turned", [](Waking&) {
             engine::Physics::SetGravity(Vec3(0, 9.81f, 0));
         }, 25, [](const Vec3& r, const Vec3& now) { return now.y > r.y + 0.5f; }},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp once per test, so each case restarts the scene and calls it by
        // hand. That also renews the floor, crate and body pointers before Rest uses them.
        Restart();
        SetUp();
        Rest();
        c.act(*this);
        Steps(c.steps);
        EXPECT_TRUE(c.moved(rested, Crate().Position()))
            << "rested at " << rested.x << ", " << rested.y << "; now at " << Crate().Position().x
            << ", " << Crate().Position().y;
    }
}

}  // namespace
