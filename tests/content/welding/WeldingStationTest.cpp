#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/BuildOrder.h"
#include "content/WeldingStationScene.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "game/persistence/DataManager.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace welding = content::welding;
using engine::SceneObject;

const std::string kScript =
    std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/welding_station.txt";

// Notes the frame of every "NextWelding".
class WeldWatch : public engine::Component {
public:
    std::vector<std::uint64_t> frames;
    void Seen() { frames.push_back(GetRuntime().FrameCount()); }

protected:
    void OnCreate() override { listener_ = {this, &WeldWatch::Seen}; }
    void OnEnable() override { game::EventManager::StartListening("NextWelding", listener_); }
    void OnDisable() override { game::EventManager::StopListening("NextWelding", listener_); }

private:
    game::EventManager::EventListener listener_;
};

class WeldingStation : public testing_support::SceneFixture {
protected:
    void Load() {
        content::RegisterBuildOrder(Rt());
        ASSERT_TRUE(Rt().LoadSceneNow(welding::kScene));
        watch = &Rt().CreateObject("WeldWatch").AddComponent<WeldWatch>();
    }

    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }

    // Plays the committed script as the headless runner does; returns the dump of the end.
    std::string Play(int frames) {
        frontend::InputScript script;
        std::string error;
        EXPECT_TRUE(frontend::InputScript::ParseFile(kScript, &script, &error)) << error;
        for (int f = 1; f <= frames; ++f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
            Rt().Frame(1.0f / 60.0f);
        }
        return frontend::DumpScene(Rt()).dump(2);
    }

    std::vector<game::WeldingParts*> WeldPoints() {
        return At(welding::kWeldPoints).GetComponentsInChildren<game::WeldingParts>(true);
    }

    WeldWatch* watch = nullptr;
};

TEST_F(WeldingStation, HoldsWhatItsMachinesAndTheCarNeed) {
    Load();
    Frames(2);
    game::GamePlayManager& m = *game::GamePlayManager::Instance();
    EXPECT_EQ(m.levelIndex, 0);
    EXPECT_TRUE(m.gpItems.roboticArm && m.gpItems.chainLifter && m.gpItems.camera &&
                m.gpItems.mapCamera && m.gpItems.otherAudioSource);
    EXPECT_EQ(m.gpItems.carChasis.Get(), &At(welding::kChassis));

    // The arm: four nested joints, the tool head below them with its volume, joint, three
    // tools (the torch selected) and sparks.
    const game::CraneControls& arm = *m.gpItems.roboticArm;
    EXPECT_EQ(arm.firstArm.armTransform->Parent(), arm.armBase.armTransform.Get());
    EXPECT_EQ(arm.secondArm.armTransform->Parent(), arm.firstArm.armTransform.Get());
    EXPECT_EQ(arm.thirdArm.armTransform->Parent(), arm.secondArm.armTransform.Get());
    SceneObject& head = At(welding::kToolHead);
    auto* tool = head.GetComponent<game::RobotTriggerScript>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(arm.Owner().GetComponentInChildren<game::RobotTriggerScript>(), tool);
    EXPECT_TRUE(head.GetComponent<engine::SphereCollider>()->IsTrigger());
    EXPECT_EQ(tool->joint.Get(), head.GetComponent<engine::PhysicsJoint>());
    EXPECT_TRUE(tool->weldingAudioSource);
    ASSERT_EQ(tool->nozles.size(), 3u);
    EXPECT_TRUE(tool->useWelding);
    EXPECT_TRUE(tool->nozles[0]->ActiveSelf());
    EXPECT_EQ(&tool->weldingparticles->Owner(), &At(welding::kSparks));

    // The chassis: three tagged weld points, the first one shown, each with its marker, look
    // point and timer on a panel; a "Body" for the hook and a mesh shell.
    const auto points = WeldPoints();
    ASSERT_EQ(points.size(), static_cast<std::size_t>(welding::kWeldPointCount));
    const auto& controller = *At(welding::kChassis).GetComponent<game::CarPartsController>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i]->Owner().Path());
        EXPECT_EQ(controller.carChasisWeldingparts[i].Get(), points[i]);
        EXPECT_TRUE(points[i]->Owner().CompareTag("WeldingCollider"));
        EXPECT_TRUE(points[i]->Owner().GetComponent<engine::BoxCollider>()->IsTrigger());
        EXPECT_EQ(points[i]->Owner().ActiveSelf(), i == 0);
        EXPECT_TRUE(points[i]->partIndicatorParticles && points[i]->lookPoint);
        EXPECT_NE(points[i]->weldingTimeSlider->Owner().Parent(), nullptr);
        EXPECT_EQ(points[i]->weldingTimeSlider->Value(), 2.0f);
    }
    EXPECT_NE(At(welding::kChassis).GetComponentInChildren<engine::MeshCollider>(), nullptr);
    EXPECT_TRUE(At(std::string(welding::kChassis) + "/Spine").CompareTag("Body"));

    // The lifter: uncontrolled, its hook with a trigger and a joint, its ray and indicator.
    const game::CraneLifterScript& lifter = *m.gpItems.chainLifter;
    EXPECT_FALSE(lifter.canControl);
    EXPECT_EQ(lifter.joint.Get(), At(welding::kHook).GetComponent<engine::PhysicsJoint>());
    EXPECT_TRUE(At(welding::kHook).GetComponent<engine::SphereCollider>()->IsTrigger());
    EXPECT_TRUE(lifter.rayOrigin && lifter.indictor);

    // The pool: child 0 holds the dip slider as its child 0, child 1 is the marker shown when
    // the welding ends, and the bath's volume is a direct child tagged "DippingPool".
    SceneObject* pool = Rt().Find(welding::kPool);
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool->Child(0).Child(0).GetComponent<engine::Slider>(), nullptr);
    EXPECT_FALSE(pool->Child(1).ActiveSelf());
    int baths = 0;
    for (SceneObject* c : pool->Children()) {
        if (c->CompareTag("DippingPool") && c->GetComponent<engine::BoxCollider>()->IsTrigger()) {
            ++baths;
        }
    }
    EXPECT_EQ(baths, 1);
    EXPECT_TRUE(At(welding::kHolder).CompareTag("CarHolder"));

    // Cameras: the orbit camera on the arm, dragged on its surface; the map camera on the car.
    EXPECT_EQ(m.gpItems.camera->target.Get(), &arm.Owner());
    EXPECT_TRUE(m.gpItems.camera->canRotate);
    EXPECT_EQ(engine::UiEvents::Drag(Rt(), welding::kOrbitDrag, {{0, 0}, {5, 0}}),
              engine::UiResult::Done);
    EXPECT_NE(m.gpItems.camera->Owner().GetComponent<engine::Camera>(), nullptr);
    EXPECT_NE(m.gpItems.mapCamera->Owner().GetComponent<engine::Camera>(), nullptr);
    EXPECT_FALSE(At(welding::kWeldButton).ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(WeldingStation, TheCommittedScriptWeldsEveryPointTheSameWayOnTwoRuns) {
    std::string dumps[2];
    std::vector<std::uint64_t> frames[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        Restart();
        // Each run starts from a new player's save, as the first did.
        std::filesystem::remove(game::DataManager::SavePathIn(dataDir));
        engine::Log::StartCapture();
        Load();
        dumps[run] = Play(600);
        frames[run] = watch->frames;
        EXPECT_EQ(watch->frames.size(), 3u);
        for (game::WeldingParts* p : WeldPoints()) {
            EXPECT_FALSE(p->Owner().ActiveSelf()) << p->Owner().Path();
            EXPECT_LE(p->weldingTimeSlider->Value(), 0.0f);
        }
        EXPECT_EQ(Infos("of 3 finished"), 3);
        EXPECT_EQ(Infos("weld point 3 of 3 finished"), 1);
        EXPECT_EQ(Errors(), 0);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
}

// The second weld left at a quarter, as a player once met it: the bar stays, the weld button
// goes, no third point comes; the weld point's marker shows again, and the weld is finished
// from where it stopped (content/scripts/welding_leave_and_return.txt).
TEST_F(WeldingStation, ASecondWeldLeftAtAQuarterShowsWhereItWaitsAndFinishesFromThere) {
    Load();
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(
        std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/welding_leave_and_return.txt",
        &script, &error))
        << error;
    const std::vector<game::WeldingParts*> points = WeldPoints();
    ASSERT_EQ(points.size(), 3u);
    for (int f = 1; f <= 700; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        if (f != 400) continue;
        const engine::Slider& bar = *points[1]->weldingTimeSlider;
        EXPECT_TRUE(points[1]->Owner().ActiveSelf());
        EXPECT_TRUE(bar.Owner().ActiveInHierarchy());
        EXPECT_NEAR(bar.Value() / bar.Max(), 0.25f, 0.05f);
        EXPECT_FALSE(At(welding::kWeldButton).ActiveSelf());
        EXPECT_FALSE(points[2]->Owner().ActiveSelf());
        EXPECT_TRUE(points[1]->partIndicatorParticles->ActiveInHierarchy())
            << "nothing on screen shows where the second weld waits";
    }
    EXPECT_EQ(watch->frames.size(), 3u);
    for (game::WeldingParts* p : points) EXPECT_FALSE(p->Owner().ActiveSelf()) << p->Owner().Path();
    EXPECT_EQ(Errors(), 0);
}

// Once the welding is done and the lifter has control, its sticks alone bring the hook down
// onto the welded body, hook it and lift it.
TEST_F(WeldingStation, TheLiftersSticksAloneHookTheWeldedChassisAndLiftIt) {
    Load();
    Play(600);
    ASSERT_EQ(watch->frames.size(), 3u);
    game::CraneLifterScript& lifter = *game::GamePlayManager::Instance()->gpItems.chainLifter;
    lifter.canControl = true;  // the hand-over when the last weld point is done

    auto& chassis = *At(welding::kChassis).GetComponent<engine::RigidBody>();
    const engine::PhysicsJoint& hook = *lifter.joint;
    Rt().Input().SetAxis("Vertical", -1.0f);  // the hoist all the way down
    for (int f = 0; f < 5 * 60 && hook.ConnectedBody().Get() != &chassis; ++f) Frames(1);
    ASSERT_EQ(hook.ConnectedBody().Get(), &chassis)
        << "the hook stopped at " << At(welding::kHook).Position().y;
    EXPECT_FALSE(chassis.IsKinematic());

    const float resting = chassis.Owner().Position().y;
    Rt().Input().SetAxis("Vertical", 1.0f);
    Frames(60);
    Rt().Input().SetAxis("Vertical", 0.0f);
    Frames(30);
    EXPECT_GT(chassis.Owner().Position().y, resting + 1.0f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
