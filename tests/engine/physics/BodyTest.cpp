/*
 * Runs small physics scenes in fixed steps and checks where the bodies end up. The fixtures build
 * on a shared scene class: a test creates boxes or objects, advances the world with Steps, then
 * reads positions back from the scene objects. Expected values come from the step size of 0.02
 * seconds and simple geometry, with tolerances where contacts or joints are solved approximately.
 * Falling, compound shapes, kinematic bodies, mesh colliders, joints and repeatability are covered
 * in turn.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace {

using engine::RigidBody;
using engine::SceneObject;
using engine::Vec3;
using physics_test::Body;
using physics_test::PhysicsScene;

class BodyTest : public PhysicsScene {
protected:
    // Centred half a unit below zero and one unit thick, so its top face lies at y = 0 and a unit
    // box at rest has its centre at 0.5.
    SceneObject& Floor() { return Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)); }
};

struct FallCase {
    const char* name;
    Body body;
    bool useGravity;
    float heightAfterHalfASecond;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter by name in its
// messages.
void PrintTo(const FallCase& c, std::ostream* os) {
    *os << c.name;
}

class Falling : public BodyTest, public testing::WithParamInterface<FallCase> {};

TEST_P(Falling, OnlyDynamicBodiesWithGravityFallAndTheyMoveTheirObjects) {
    Floor();
    SceneObject& crate = Box("Crate", Vec3(0, 3, 0), Vec3(1), false, GetParam().body);
    crate.GetComponent<RigidBody>()->SetUseGravity(GetParam().useGravity);
    // Half a second. The step numbers 1 to 25 add up to 325, which makes the drop 9.81 * 0.0004 *
    // 325 = 1.2753.
    Steps(25);
    // One step of v += g dt, x += v dt per fixed step: 3 - 9.81 * 0.02^2 * (25 * 26 / 2).
    EXPECT_NEAR(crate.Position().y, GetParam().heightAfterHalfASecond, 1e-3f);
    Steps(100);
    // The expected height also tells the cases apart: below the starting 3 means the body falls
    // and must have landed by now, otherwise it must not have moved at all.
    if (GetParam().heightAfterHalfASecond < 3.0f) {
        // Resting on the floor's top face at y = 0.
        EXPECT_NEAR(crate.Position().y, 0.5f, 0.02f);
        EXPECT_NEAR(crate.GetComponent<RigidBody>()->Velocity().y, 0.0f, 0.05f);
    } else {
        EXPECT_EQ(crate.Position(), Vec3(0, 3, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Falling,
                         testing::Values(FallCase{"Dynamic", Body::Dynamic, true, 1.72468f},
                                         FallCase{"WithoutGravity", Body::Dynamic, false, 3.0f},
                                         FallCase{"Kinematic", Body::Kinematic, true, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, CollidersBelowABodyMakeOneCompoundShape) {
    Floor();
    SceneObject* crate = nullptr;
    Build([&](engine::Runtime& rt) {
        crate = &rt.CreateObject("Crate");
        crate->SetPosition(Vec3(0, 4, 0));
        // The body's object has no collider of its own. Whatever holds it up must come from the
        // child added below.
        crate->AddComponent<RigidBody>();
        auto& leg = rt.CreateObject("Leg", crate);
        leg.SetLocalPosition(Vec3(0, -1, 0));
        leg.SetLocalScale(Vec3(1, 0.5f, 1));
        leg.AddComponent<engine::BoxCollider>();
    });
    Steps(150);
    // The leg (half a unit tall after its scale) stands on the floor, one unit below the body.
    EXPECT_NEAR(crate->Position().y, 1.25f, 0.02f);
    EXPECT_NEAR(crate->FindChild("Leg")->Position().y, 0.25f, 0.02f);
}

TEST_F(BodyTest, MovingADynamicBodysObjectTeleportsIt) {
    SceneObject& crate = Box("Crate", Vec3(0, 3, 0), Vec3(1), false, Body::Dynamic);
    Steps(10);
    crate.SetPosition(Vec3(5, 10, 0));
    Steps(1);
    EXPECT_NEAR(crate.Position().x, 5.0f, 1e-5f);
    // After 11 steps of falling the speed is about 2.16, or 0.043 units per step. The bounds
    // therefore accept a body that keeps its speed through the jump, but not one pulled back
    // towards its old place.
    EXPECT_LT(crate.Position().y, 10.0f);
    EXPECT_GT(crate.Position().y, 9.9f);
}

TEST_F(BodyTest, AKinematicBodyMadeDynamicStartsFallingFromRest) {
    SceneObject& part = Box("Part", Vec3(0, 3, 0), Vec3(1), false, Body::Dynamic);
    auto* rb = part.GetComponent<RigidBody>();
    Steps(20);
    // Caught in mid-fall and held, as the car holder does with the car.
    rb->SetKinematic(true);
    part.SetPosition(Vec3(0, 3, 0));
    Steps(20);
    EXPECT_EQ(part.Position().y, 3.0f);
    EXPECT_EQ(rb->Velocity(), Vec3(0));
    rb->SetKinematic(false);
    Steps(25);
    // The same height as a fall from rest in the Falling cases. Speed left over from the first 20
    // steps, about 3.9 units per second, would put the part nearly 2 units lower.
    EXPECT_NEAR(part.Position().y, 1.72468f, 1e-3f);
}

TEST_F(BodyTest, AKinematicBodyPushesDynamicOnes) {
    Floor();
    SceneObject& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), false, Body::Dynamic);
    SceneObject& pusher = Box("Pusher", Vec3(-2, 0.5f, 0), Vec3(1), false, Body::Kinematic);
    Steps(10);
    // The pusher travels 3 units in small moves, from x = -2 to 1. The unit boxes touch when it
    // reaches -1, so the remaining 2 units have to shift the crate.
    for (int i = 0; i < 60; ++i) {
        pusher.SetPosition(pusher.Position() + Vec3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_GT(crate.Position().x, 0.8f);
}

TEST_F(BodyTest, NonConvexMeshIsLeftOutOfAMovingBodyAndConvexOneCollides) {
    Floor();
    const auto mesh = engine::Mesh::Box(Vec3(1));
    SceneObject* hull = nullptr;
    SceneObject* hollow = nullptr;
    Build([&](engine::Runtime& rt) {
        hull = &rt.CreateObject("Hull");
        hull->SetPosition(Vec3(-2, 2, 0));
        auto& a = hull->AddComponent<engine::MeshCollider>();
        a.SetMesh(mesh);
        a.SetConvex(true);
        hull->AddComponent<RigidBody>();
        hollow = &rt.CreateObject("Hollow");
        hollow->SetPosition(Vec3(2, 2, 0));
        // Same mesh as the hull, but never marked convex, so that flag is the only difference that
        // matters between the two objects.
        hollow->AddComponent<engine::MeshCollider>().SetMesh(mesh);
        hollow->AddComponent<RigidBody>();
    });
    Steps(100);
    // Bullet pads a hull with its margin, so it rests a little above half a unit.
    EXPECT_NEAR(hull->Position().y, 0.5f, 0.06f);
    // With no shape to stop it, the body drops through the floor: 100 steps of free fall cover
    // about 19.8 units. The error must be reported once, not on every step.
    EXPECT_LT(hollow->Position().y, -5.0f);
    EXPECT_EQ(Errors("is not convex"), 1);
}

// Shares one hook, part and joint between the joint tests. Both boxes exist before the joint is
// added, because it needs the part's body to connect to.
class JointTest : public BodyTest {
protected:
    // A kinematic hook at (0, 5, 0) holding a part whose centre hangs 2 units to its side.
    void SetUp() override {
        hook = &Box("Hook", Vec3(0, 5, 0), Vec3(0.2f), true, Body::Kinematic);
        part = &Box("Part", Vec3(2, 5, 0), Vec3(0.4f), false, Body::Dynamic);
        Build([&](engine::Runtime&) {
            joint = &hook->AddComponent<engine::PhysicsJoint>();
            joint->SetConnectedBody(part->GetComponent<RigidBody>());
        });
    }
    // Distance between the two centres. It stays constant while the joint holds, whatever the
    // direction of the swing, so the tests use it as the measure of a held part.
    float Reach() const { return glm::length(part->Position() - hook->Position()); }

    SceneObject* hook = nullptr;
    SceneObject* part = nullptr;
    engine::PhysicsJoint* joint = nullptr;
};

TEST_F(JointTest, ConnectedBodySwingsUnderGravityAndFollowsTheHook) {
    // Caught where it was: the connected anchor is the part's point at the hook.
    EXPECT_NEAR(joint->ConnectedAnchor().x, -2.0f, 1e-5f);
    float lowest = 5.0f;
    float mostLeft = 2.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        EXPECT_NEAR(Reach(), 2.0f, 0.03f) << "step " << i;
        // The extremes are gathered over the whole swing, as the step at which each occurs does
        // not matter. An ideal swing of 2 units around y = 5 bottoms out at 3.
        lowest = std::min(lowest, part->Position().y);
        mostLeft = std::min(mostLeft, part->Position().x);
    }
    EXPECT_LT(lowest, 3.2f);     // through the bottom of the swing
    EXPECT_LT(mostLeft, -1.0f);  // and up the other side
    for (int i = 0; i < 50; ++i) {
        // Carries the hook 1 unit sideways over 50 steps while the part is still swinging.
        hook->SetPosition(hook->Position() + Vec3(0.02f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(Reach(), 2.0f, 0.05f);
}

TEST_F(JointTest, EmptyingTheConnectedBodyLetsGo) {
    Steps(30);
    const Vec3 released = part->Position();
    joint->SetConnectedBody(nullptr);
    Steps(50);
    // Free fall from rest over 50 steps covers about 5 units, so a drop of more than 4 shows that
    // nothing holds the part any longer.
    EXPECT_LT(part->Position().y, released.y - 4.0f);
    EXPECT_GT(Reach(), 4.0f);
    // Caught again while falling fast, it hangs where it was caught.
    joint->SetConnectedBody(part->GetComponent<RigidBody>());
    // Measured before the next step, since this distance becomes the new length of the joint. The
    // tolerance scales with it because the part is caught at speed.
    const float caughtAt = Reach();
    Steps(20);
    EXPECT_NEAR(Reach(), caughtAt, 0.02f * caughtAt);
}

TEST_F(JointTest, ExplicitConnectedAnchorHangsThePartByThatPoint) {
    // Replaces the anchor caught in SetUp. The part is 0.4 units tall, so 0.2 above its centre is
    // the middle of its top face.
    joint->SetConnectedAnchor(Vec3(0, 0.2f, 0));
    Steps(200);
    // The top of the part pulls up to the hook and the part settles below it.
    EXPECT_NEAR(Reach(), 0.2f, 0.05f);
}

TEST_F(BodyTest, AJointWithoutItsOwnBodyHoldsToItsObjectsPoint) {
    SceneObject& part = Box("Part", Vec3(0, 3, 0), Vec3(0.4f), false, Body::Dynamic);
    SceneObject* crane = nullptr;
    Build([&](engine::Runtime& rt) {
        crane = &rt.CreateObject("Crane");
        crane->SetPosition(Vec3(0, 4, 0));
        // The crane has no RigidBody, so the joint has only the object's own position to hold to.
        auto& j = crane->AddComponent<engine::PhysicsJoint>();
        j.SetConnectedBody(part.GetComponent<RigidBody>());
    });
    Steps(60);
    EXPECT_NEAR(glm::length(part.Position() - crane->Position()), 1.0f, 0.03f);
    crane->SetPosition(Vec3(0, 6, 0));
    Steps(120);
    EXPECT_NEAR(glm::length(part.Position() - crane->Position()), 1.0f, 0.05f);
    // The part must have been lifted along with the crane: hanging one unit below y = 6 puts it
    // near 5, while the old point would have left it near 3.
    EXPECT_GT(part.Position().y, 4.5f);
}

TEST_F(BodyTest, AJointOnAChildOfItsBodyFollowsThatChild) {
    SceneObject& arm = Box("Arm", Vec3(0, 5, 0), Vec3(0.2f), true, Body::Kinematic);
    SceneObject& part = Box("Part", Vec3(0, 4, 0), Vec3(0.4f), false, Body::Dynamic);
    SceneObject* hook = nullptr;
    Build([&](engine::Runtime& rt) {
        hook = &rt.CreateObject("Hook", &arm);
        hook->AddComponent<engine::PhysicsJoint>().SetConnectedBody(part.GetComponent<RigidBody>());
    });
    Steps(10);
    for (int i = 0; i < 100; ++i) {
        // Only the child moves; the arm and its body stay still. The last offset is 0.02 * 99 =
        // 1.98, so a joint tied to the arm's centre would leave the part near x = 0.
        hook->SetLocalPosition(Vec3(0.02f * static_cast<float>(i), 0, 0));
        Steps(1);
    }
    // Four seconds for the swing to die down before the part is compared with the hook's x.
    Steps(200);
    // Swinging gently one unit below the hook that moved two units along the arm.
    EXPECT_NEAR(part.Position().x, hook->Position().x, 0.25f);
    EXPECT_NEAR(glm::length(part.Position() - hook->Position()), 1.0f, 0.03f);
}

TEST_F(BodyTest, TheSameSceneRunsTheSameWay) {
    const auto run = [this] {
        journal.clear();
        Floor();
        for (int i = 0; i < 5; ++i) {
            // Each crate starts 1.1 above the one before, leaving a gap of 0.1 between unit boxes,
            // and is shifted sideways so that the pile lands unevenly and has many contacts to
            // solve.
            Box("Crate" + std::to_string(i), Vec3(0.3f * i, 1.0f + 1.1f * i, 0.1f * i), Vec3(1),
                false, Body::Dynamic);
        }
        Steps(120);
        std::vector<float> out;
        for (int i = 0; i < 5; ++i) {
            const SceneObject* o = Rt().Find("Crate" + std::to_string(i));
            out.insert(out.end(), {o->Position().x, o->Position().y, o->Position().z,
                                   o->Rotation().x, o->Rotation().w});
        }
        return out;
    };
    const auto first = run();
    // Both runs create objects under the same names, so the restart has to come between them.
    Restart();
    const auto second = run();
    // Compares floats exactly on purpose: a small difference in one contact would grow over 120
    // steps, and a tolerance could hide it.
    EXPECT_EQ(first, second);
}

}  // namespace
