#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "tests/game/assembly/CarTestSupport.h"
#include "tests/game/machines/MachinesTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using machines_test::SamePoint;
using machines_test::SameRotation;

// One physics step per frame, so that a weld timer's fall can be counted in frames.
constexpr float kStep = 0.02f;
const Vec3 kAway{-6.0f, 1.0f, 0.0f};
const Vec3 kWeldAt{0.0f, 1.0f, 0.0f};

// A welding station cut down to a tool head, one weld point on a chassis, the map camera and
// the weld button.
class ToolHead : public testing_support::SceneFixture {
protected:
    explicit ToolHead(float timerStart = 1.0f) {
        Build([&](engine::Runtime& rt) {
            manager = &car_test::Station(rt, 0, {"StopWelding", "NextWelding"}, &log);
            map = &rt.CreateObject("MapCamera").AddComponent<game::LookAtScript>();
            manager->gpItems.mapCamera = map;
            button = &rt.CreateObject("WeldButton");
            button->SetActive(false);
            manager->uiItems.weldingButton = button;

            head = &rt.CreateObject("Head");
            head->SetPosition(kAway);
            head->AddComponent<engine::RigidBody>().SetKinematic(true);
            auto& volume = head->AddComponent<engine::SphereCollider>();
            volume.SetTrigger(true);
            volume.SetRadius(0.2f);
            sound = &head->AddComponent<engine::SoundSource>();
            sound->clip = engine::AudioClip::Silent("weld", 0.5f);
            joint = &head->AddComponent<engine::PhysicsJoint>();
            joint->SetAutoConfigureConnectedAnchor(false);
            tool = &head->AddComponent<game::RobotTriggerScript>();
            tool->joint = joint;
            for (const char* name : {"Torch", "PaintNozzle", "Gripper"}) {
                SceneObject& n = rt.CreateObject(name, head);
                n.SetActive(false);
                tool->nozles.emplace_back(&n);
            }
            sparksObject = &rt.CreateObject("Sparks");
            tool->weldingparticles = &sparksObject->AddComponent<engine::ParticleEmitter>();
            sparksObject->SetActive(false);

            SceneObject& chassis = rt.CreateObject("Chassis");
            chassis.AddComponent<engine::RigidBody>().SetKinematic(true);
            weld = &rt.CreateObject("WeldPoint", &chassis);
            weld->SetTag("WeldingCollider");
            weld->SetPosition(kWeldAt);
            auto& weldVolume = weld->AddComponent<engine::BoxCollider>();
            weldVolume.SetTrigger(true);
            weldVolume.SetSize({0.3f, 0.3f, 0.3f});
            point = &weld->AddComponent<game::WeldingParts>();
            marker = &rt.CreateObject("Marker", weld);
            SceneObject& look = rt.CreateObject("LookPoint", weld);
            look.SetPosition({0, 4, -4});
            panel = &rt.CreateObject("TimerPanel");
            panel->AddComponent<engine::PanelGroup>();
            timer = &rt.CreateObject("Timer", panel).AddComponent<engine::Slider>();
            timer->SetMax(1.0f);
            timer->SetValue(timerStart);
            timer->Owner().SetActive(false);
            panel->SetActive(false);
            point->partIndicatorParticles = marker;
            point->lookPoint = &look;
            point->weldingTimeSlider = timer;
        });
        Frames(1, kStep);
    }

    void Fire(bool down) { Rt().Input().SetButton("Fire1", down); }
    void Step(int n = 1) { Frames(n, kStep); }

    car_test::EventLog* log = nullptr;
    game::GamePlayManager* manager = nullptr;
    game::LookAtScript* map = nullptr;
    SceneObject* button = nullptr;
    SceneObject* head = nullptr;
    engine::SoundSource* sound = nullptr;
    engine::PhysicsJoint* joint = nullptr;
    game::RobotTriggerScript* tool = nullptr;
    SceneObject* sparksObject = nullptr;
    SceneObject* weld = nullptr;
    game::WeldingParts* point = nullptr;
    SceneObject* marker = nullptr;
    SceneObject* panel = nullptr;
    engine::Slider* timer = nullptr;
};

TEST_F(ToolHead, TouchingAWeldPointOffersItForWelding) {
    head->SetPosition(kWeldAt);
    Step();
    EXPECT_TRUE(tool->canWeld);
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_TRUE(timer->Owner().ActiveSelf());
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_EQ(map->target.Get(), weld);
    Step(100);  // the map camera glides to the weld point's look point
    EXPECT_TRUE(SamePoint(map->Owner().Position(), point->lookPoint->Position(), 1e-2f));
    EXPECT_EQ(timer->Value(), 1.0f);  // nothing welds without the button
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ToolHead, TheTimerRunsOnlyWhileTheButtonIsHeldAndTheHeadTouchesAndKeepsItsValue) {
    tool->SetNozles(0);
    Fire(true);
    Step(10);  // held away from the weld point: nothing to weld
    EXPECT_TRUE(tool->isWelding);
    EXPECT_EQ(timer->Value(), 1.0f);
    EXPECT_FALSE(sparksObject->ActiveSelf());

    // Held before touching: welding starts at the first step of contact.
    head->SetPosition(kWeldAt);
    Step(25);
    EXPECT_NEAR(timer->Value(), 1.0f - 25 * kStep, 1e-4f);
    EXPECT_TRUE(sparksObject->ActiveSelf());
    EXPECT_TRUE(SamePoint(sparksObject->Position(), kWeldAt));
    EXPECT_TRUE(sound->IsPlaying());

    Fire(false);
    Step();  // this frame's step still welds; its release stops the welding
    EXPECT_FALSE(tool->isWelding);
    EXPECT_FALSE(sparksObject->ActiveSelf());
    EXPECT_TRUE(sound->IsPlaying());  // the tool head leaves the sound to play its clip out
    const float released = timer->Value();
    Step(20);
    EXPECT_EQ(timer->Value(), released);

    // Leaving while still holding: the button goes, the sparks stay, the timer stops.
    Fire(true);
    Step(5);
    head->SetPosition(kAway);
    Step();
    const float left = timer->Value();
    EXPECT_LT(left, released);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(sparksObject->ActiveSelf());
    EXPECT_TRUE(SamePoint(sparksObject->Position(), kWeldAt));
    EXPECT_TRUE(tool->isWelding);
    Step(20);
    EXPECT_EQ(timer->Value(), left);
    EXPECT_EQ(log->seen, std::vector<std::string>{"StopWelding"});  // the release only

    // Back again, it goes on from there to zero.
    head->SetPosition(kWeldAt);
    int steps = 0;
    while (weld->ActiveSelf() && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_NEAR(static_cast<float>(steps) * kStep, left, kStep);
    EXPECT_FALSE(weld->ActiveSelf());
    EXPECT_LE(timer->Value(), 0.0f);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"StopWelding", "StopWelding", "NextWelding"}));
    // The weld point's own "StopWelding" put the sparks out although the button is still held.
    EXPECT_FALSE(sparksObject->ActiveSelf());
    Step(10);
    EXPECT_EQ(log->Count("NextWelding"), 1);
    EXPECT_EQ(Errors(), 0);
}

// Touching a weld point hides its marker; once the torch has left, nothing else would show
// where an unfinished weld waits (the bar stays, the weld button goes), and a player could not
// find it again.
TEST_F(ToolHead, AWeldPointLeftUnfinishedShowsItsMarkerAgainUntilItIsDone) {
    tool->SetNozles(0);
    // Grazed and left without welding.
    head->SetPosition(kWeldAt);
    Step();
    EXPECT_FALSE(marker->ActiveSelf());
    head->SetPosition(kAway);
    Step();
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());

    // Left mid-weld, the bar at a quarter, with the button still held.
    head->SetPosition(kWeldAt);
    Fire(true);
    Step(38);
    EXPECT_FALSE(marker->ActiveSelf());
    head->SetPosition(kAway);
    Step();
    EXPECT_NEAR(timer->Value(), 0.25f, kStep);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_TRUE(timer->Owner().ActiveInHierarchy());
    Fire(false);
    Step();

    // Back on it, the weld goes on from the quarter; done, the point goes with its marker.
    head->SetPosition(kWeldAt);
    Fire(true);
    Step();
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_TRUE(button->ActiveSelf());
    Step(15);
    EXPECT_FALSE(weld->ActiveSelf());
    Step(2);
    EXPECT_FALSE(marker->ActiveInHierarchy());
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(log->Count("NextWelding"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ToolHead, WithoutTheTorchTheHeadOffersTheWeldButNeverWelds) {
    for (int nozzle : {-1, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "nozzle " << nozzle);
        if (nozzle >= 0) tool->SetNozles(nozzle);
        Fire(true);
        head->SetPosition(kWeldAt);
        Step(30);
        EXPECT_TRUE(button->ActiveSelf());
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_FALSE(tool->isWelding);
        EXPECT_EQ(timer->Value(), 1.0f);
        EXPECT_FALSE(sparksObject->ActiveSelf());
        Fire(false);
        head->SetPosition(kAway);
        Step(2);
    }
    EXPECT_TRUE(tool->nozles[1]->ActiveSelf());
    EXPECT_TRUE(tool->nozles[2]->ActiveSelf());
    EXPECT_FALSE(tool->nozles[0]->ActiveSelf());
    EXPECT_TRUE(tool->usePaint);
    EXPECT_TRUE(tool->useGrabbing);
    EXPECT_FALSE(tool->useWelding);
}

TEST_F(ToolHead, SelectingANozzleShowsItAndClearsNothing) {
    tool->SetNozles(2);
    tool->SetNozles(0);
    EXPECT_TRUE(tool->nozles[0]->ActiveSelf());
    EXPECT_TRUE(tool->nozles[2]->ActiveSelf());
    EXPECT_TRUE(tool->useWelding);
    EXPECT_TRUE(tool->useGrabbing);
    EXPECT_FALSE(tool->usePaint);
    EXPECT_THROW(tool->SetNozles(3), engine::ContentError);
}

TEST_F(ToolHead, AnInactiveHeadIgnoresTheWeldButton) {
    tool->SetNozles(0);
    head->SetActive(false);
    Fire(true);
    Step(3);
    EXPECT_FALSE(tool->isWelding);
    head->SetActive(true);
    Step(1);
    EXPECT_TRUE(tool->isWelding);
}

class ToolHeadTimer : public ToolHead, public testing::WithParamInterface<std::pair<float, int>> {
protected:
    ToolHeadTimer() : ToolHead(GetParam().first) {}
};

TEST_P(ToolHeadTimer, AWeldFinishesOnTheStepItsTimerReachesZero) {
    const int steps = GetParam().second;
    tool->SetNozles(0);
    Fire(true);
    Step();
    head->SetPosition(kWeldAt);
    Step(steps - 1);
    EXPECT_TRUE(weld->ActiveSelf());
    EXPECT_TRUE(log->seen.empty());
    Step();
    EXPECT_FALSE(weld->ActiveSelf());
    EXPECT_EQ(log->seen, (std::vector<std::string>{"StopWelding", "NextWelding"}));
}

// Start value and the step on which the weld finishes: at once, exactly at zero, past zero.
INSTANTIATE_TEST_SUITE_P(StartValues, ToolHeadTimer,
                         testing::Values(std::pair{0.0f, 1}, std::pair{0.1f, 5},
                                         std::pair{0.05f, 3}));

TEST_F(ToolHead, AMissionPartIsMountedAtTheAttachPositionOfItsId) {
    SceneObject* parts[2] = {};
    Build([&](engine::Runtime& rt) {
        for (int i = 0; i < 2; ++i) {
            SceneObject& mount = rt.CreateObject("Mount" + std::to_string(i), head);
            mount.SetLocalPosition({0.0f, -0.5f - 0.5f * static_cast<float>(i), 0.0f});
            mount.SetLocalEulerAngles({0.0f, 90.0f * static_cast<float>(i + 1), 0.0f});
            tool->attachPositions.emplace_back(&mount);
        }
        const int ids[2] = {1, 5};  // 5 names no attach position
        for (int i = 0; i < 2; ++i) {
            SceneObject& part = rt.CreateObject("MissionPart" + std::to_string(i));
            part.SetPosition({4.0f * static_cast<float>(i + 1), 1.0f, 0.0f});
            part.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
            part.AddComponent<game::CustomPickableObjects>().id = ids[i];
            rt.CreateObject("Marker", &part);
            parts[i] = &part;
        }
    });
    head->SetPosition(parts[0]->Position());
    Step();
    EXPECT_EQ(parts[0]->Parent(), head);
    EXPECT_TRUE(SamePoint(parts[0]->Position(), tool->attachPositions[1]->Position()));
    EXPECT_TRUE(SameRotation(parts[0]->Rotation(), tool->attachPositions[1]->Rotation()));
    EXPECT_FALSE(parts[0]->Child(0).ActiveSelf());

    head->SetPosition(parts[1]->Position());
    Step();
    EXPECT_EQ(parts[1]->Parent(), nullptr);
    EXPECT_TRUE(parts[1]->Child(0).ActiveSelf());
    EXPECT_EQ(Errors("attachPositions has no element 5"), 1);
}

}  // namespace
