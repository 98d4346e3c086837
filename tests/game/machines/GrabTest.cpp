#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/Pickables.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "tests/game/assembly/CarTestSupport.h"
#include "tests/game/machines/MachinesTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using machines_test::SamePoint;

constexpr float kStep = 0.02f;

enum class Machine { ToolHead, Lifter };

struct Part {
    SceneObject* object = nullptr;
    engine::RigidBody* body = nullptr;
    game::Pickables* pickable = nullptr;
};

struct Slot {
    SceneObject* object = nullptr;
    SceneObject* fitted = nullptr;
};

// A grabbing machine (a robot tool head, or the chain lifter with its hook below it), two loose
// parts on their stands and a slot for each. Part A's slot lies under part B's stand, so that A
// drops into it when the machine takes B instead.
class Grabbing : public testing_support::SceneFixture, public testing::WithParamInterface<Machine> {
protected:
    Grabbing() {
        Build([&](engine::Runtime& rt) {
            car_test::Station(rt, 0, {}, &log);
            machine = &rt.CreateObject("Machine");
            machine->AddComponent<engine::RigidBody>().SetKinematic(true);
            SceneObject* hook = machine;
            if (GetParam() == Machine::Lifter) {
                hook = &rt.CreateObject("Hook", machine);
                hook->SetLocalPosition(kHookOffset);
                hook->SetLayer(engine::kIgnoreRaycastLayer);
            }
            auto& volume = hook->AddComponent<engine::SphereCollider>();
            volume.SetTrigger(true);
            volume.SetRadius(0.25f);
            joint = &hook->AddComponent<engine::PhysicsJoint>();
            if (GetParam() == Machine::ToolHead) {
                joint->SetAutoConfigureConnectedAnchor(false);
                machine->AddComponent<engine::SoundSource>();
                auto& tool = machine->AddComponent<game::RobotTriggerScript>();
                tool.joint = joint;
                SceneObject& sparks = rt.CreateObject("Sparks");
                tool.weldingparticles = &sparks.AddComponent<engine::ParticleEmitter>();
                sparks.SetActive(false);
            } else {
                auto& lifter = machine->AddComponent<game::CraneLifterScript>();
                lifter.joint = joint;
                lifter.rayOrigin = &rt.CreateObject("RayOrigin", machine);
                lifter.indictor = &rt.CreateObject("Indicator");
            }
            machine->SetPosition(Vec3(0, 4, 0) - HookOffset());

            a = MakePart(rt, "PanelA", {2.0f, 2.0f, 0.0f});
            b = MakePart(rt, "PanelB", {-2.0f, 2.0f, 0.0f});
            SceneObject& car = rt.CreateObject("Car");
            // The slots' directory only: the controller's own sequence stays off.
            car.AddComponent<game::CarPartsController>().SetEnabled(false);
            slotA = MakeSlot(rt, car, "PanelA", {-2.0f, 0.0f, 0.0f}, {2.5f, 1.0f, 2.5f});
            slotB = MakeSlot(rt, car, "PanelB", {0.0f, 1.0f, 4.0f}, {1.5f, 1.5f, 1.5f});
        });
        Frames(1, kStep);
    }

    Vec3 HookOffset() const { return GetParam() == Machine::Lifter ? kHookOffset : Vec3(0); }
    Vec3 Hook() const { return machine->Position() + HookOffset(); }

    static Part MakePart(engine::Runtime& rt, const char* name, const Vec3& at) {
        Part p;
        p.object = &rt.CreateObject(name);
        p.object->SetTag("Pickable");
        p.object->SetPosition(at);
        p.body = &p.object->AddComponent<engine::RigidBody>();
        p.body->SetKinematic(true);  // resting on its stand until grabbed
        p.body->SetLinearDamping(0.5f);
        p.body->SetAngularDamping(0.5f);
        p.object->AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        p.pickable = &p.object->AddComponent<game::Pickables>();
        p.pickable->partName = name;
        rt.CreateObject("GrabMarker", p.object);
        rt.CreateObject("NextMarker", p.object);
        SceneObject& pivot = rt.CreateObject("Pivot", p.object);
        pivot.SetLocalPosition({0.0f, 0.5f, 0.0f});
        p.pickable->pivotTransform = &pivot;
        return p;
    }

    static Slot MakeSlot(engine::Runtime& rt, SceneObject& car, const char* name, const Vec3& at,
                         const Vec3& size) {
        Slot s;
        s.object = &rt.CreateObject(std::string(name) + "Slot", &car);
        s.object->SetPosition(at);
        auto& volume = s.object->AddComponent<engine::BoxCollider>();
        volume.SetTrigger(true);
        volume.SetSize(size);
        auto& slot = s.object->AddComponent<game::CarParts>();
        slot.partName = name;
        s.fitted = &rt.CreateObject("Fitted", s.object);
        s.fitted->SetActive(false);
        SceneObject& panel = rt.CreateObject("LabelPanel", s.object);
        slot.partNameText = &rt.CreateObject("Label", &panel).AddComponent<engine::TextLabel>();
        slot.originalPart = s.fitted;
        slot.weldingPoints = &rt.CreateObject("Welds", s.object);
        slot.partIndicatorParticles = &rt.CreateObject("Marker", s.object);
        return s;
    }

    // Moves the machine so that its hook travels to `to` at walking pace, one physics step a
    // frame, and lets what it carries settle there.
    void Glide(const Vec3& to) {
        const Vec3 from = Hook();
        const int n = std::max(1, static_cast<int>(glm::length(to - from) / (kSpeed * kStep)));
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            machine->SetPosition(from + (to - from) * t - HookOffset());
            Frames(1, kStep);
        }
        Frames(25, kStep);
    }

    static inline const Vec3 kHookOffset{0.0f, -1.0f, 0.0f};
    static constexpr float kSpeed = 1.0f;

    car_test::EventLog* log = nullptr;
    SceneObject* machine = nullptr;
    engine::PhysicsJoint* joint = nullptr;
    Part a, b;
    Slot slotA, slotB;
};

class IdleArmsGripper : public testing_support::SceneFixture {};

TEST_P(Grabbing, GrabsAPartLetsItHangTakesAnotherInsteadAndLetsGoInTheSlot) {
    Glide({2.0f, 2.4f, 0.0f});  // down onto part A
    ASSERT_EQ(joint->ConnectedBody().Get(), a.body);
    EXPECT_FALSE(a.body->IsKinematic());
    EXPECT_EQ(a.pickable->joint.Get(), joint);

    // Lifted, the part hangs from the machine instead of falling.
    Glide({2.0f, 4.0f, 0.0f});
    Frames(50, kStep);
    EXPECT_LT(glm::length(a.object->Position() - Hook()), 1.0f);
    EXPECT_LT(a.object->Position().y, Hook().y);

    // Part B, touched from the side with A hanging clear below it: B takes A's place, and A
    // falls into its slot. That slot lets go of nothing, since the machine no longer holds A.
    Glide({-1.0f, 4.0f, 0.0f});
    Glide({-1.0f, 2.0f, 0.0f});
    Glide({-1.6f, 2.0f, 0.0f});
    ASSERT_EQ(joint->ConnectedBody().Get(), b.body);
    EXPECT_FALSE(b.body->IsKinematic());
    EXPECT_FALSE(a.body->IsKinematic());
    Frames(60, kStep);
    EXPECT_FALSE(a.object->ActiveSelf());
    EXPECT_TRUE(slotA.fitted->ActiveSelf());
    EXPECT_EQ(joint->ConnectedBody().Get(), b.body);

    // Carried over its own slot, B is fitted and the machine lets go.
    Glide({-1.6f, 4.0f, 0.0f});
    Glide({0.0f, 4.0f, 4.0f});
    Glide({0.0f, 2.0f, 4.0f});
    Frames(50, kStep);
    EXPECT_FALSE(b.object->ActiveSelf());
    EXPECT_TRUE(slotB.fitted->ActiveSelf());
    EXPECT_FALSE(joint->ConnectedBody());
    EXPECT_EQ(Errors(), 0);
}

TEST_P(Grabbing, OnlyTheToolHeadHidesThePartsMarkerAndHangsItByItsPivot) {
    Glide({2.0f, 2.4f, 0.0f});
    ASSERT_EQ(joint->ConnectedBody().Get(), a.body);
    Frames(50, kStep);
    const SceneObject& pivot = *a.pickable->pivotTransform;
    if (GetParam() == Machine::ToolHead) {
        EXPECT_FALSE(a.object->Child(0).ActiveSelf());
        EXPECT_TRUE(SamePoint(joint->ConnectedAnchor(), pivot.LocalPosition()));
        EXPECT_TRUE(SamePoint(pivot.Position(), Hook(), 0.05f));
    } else {
        // The hook keeps the joint's own anchor: the part hangs where it was caught.
        EXPECT_TRUE(a.object->Child(0).ActiveSelf());
        EXPECT_FALSE(SamePoint(joint->ConnectedAnchor(), pivot.LocalPosition()));
        EXPECT_TRUE(SamePoint(a.object->TransformPoint(joint->ConnectedAnchor()), Hook(), 0.05f));
    }
    EXPECT_TRUE(a.object->Child(1).ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(BothMachines, Grabbing,
                         testing::Values(Machine::ToolHead, Machine::Lifter),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return info.param == Machine::ToolHead ? "ToolHead" : "Lifter";
                         });

// The tool head of an arm that has handed its control on: a part carried into it on another
// machine (the bonnet on the fitting station's hook, past the second arm's gripper) is left to
// that machine; once nobody steers the arm, a part it took would hang between the two for good.
TEST_F(IdleArmsGripper, TakesNothingWhileItsArmHasNoControl) {
    for (const bool control : {false, true}) {
        SCOPED_TRACE(control ? "the arm in control" : "the arm idle");
        Restart();
        SceneObject* head = nullptr;
        engine::PhysicsJoint* joint = nullptr;
        game::CraneControls* arm = nullptr;
        SceneObject* part = nullptr;
        car_test::EventLog* log = nullptr;
        Build([&](engine::Runtime& rt) {
            car_test::Station(rt, 1, {}, &log);
            SceneObject& root = rt.CreateObject("Arm");
            root.AddComponent<engine::RigidBody>().SetKinematic(true);
            arm = &root.AddComponent<game::CraneControls>();
            arm->firstArm.armTransform = &root;
            arm->armBase.armTransform = &root;
            arm->audioSource = &root.AddComponent<engine::SoundSource>();
            arm->canControl = control;
            head = &rt.CreateObject("ToolHead", &root);
            head->SetPosition({0, 4, 0});
            auto& volume = head->AddComponent<engine::SphereCollider>();
            volume.SetTrigger(true);
            volume.SetRadius(0.25f);
            joint = &head->AddComponent<engine::PhysicsJoint>();
            joint->SetAutoConfigureConnectedAnchor(false);
            head->AddComponent<engine::SoundSource>();
            auto& tool = head->AddComponent<game::RobotTriggerScript>();
            tool.joint = joint;
            SceneObject& sparks = rt.CreateObject("Sparks");
            tool.weldingparticles = &sparks.AddComponent<engine::ParticleEmitter>();
            sparks.SetActive(false);

            part = &rt.CreateObject("Bonnet");
            part->SetTag("Pickable");
            part->SetPosition({3, 4, 0});
            part->AddComponent<engine::RigidBody>().SetKinematic(true);
            part->AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
            auto& pickable = part->AddComponent<game::Pickables>();
            pickable.partName = "Bonnet";
            rt.CreateObject("GrabMarker", part);
            rt.CreateObject("NextMarker", part);
            pickable.pivotTransform = &rt.CreateObject("Pivot", part);
        });
        Frames(2, kStep);
        part->SetPosition(head->Position());  // carried into the gripper
        Frames(2, kStep);
        EXPECT_EQ(joint->ConnectedBody().Get() != nullptr, control);
        EXPECT_EQ(part->GetComponent<engine::RigidBody>()->IsKinematic(), !control);
        EXPECT_EQ(part->Child(0).ActiveSelf(), !control) << "the grab marker";
        EXPECT_EQ(part->GetComponent<game::Pickables>()->joint.Get() != nullptr, control);
        EXPECT_EQ(Errors(), 0);
    }
}

}  // namespace
