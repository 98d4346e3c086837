// The welding and fitting stations of the gameplay scene, played through the controls alone
// (input scripts and the bot) and driven by contacts where an edge case needs one.

#include <gtest/gtest.h>

#include <string>

#include "bot/Autoplay.h"
#include "bot/TouchHands.h"
#include "content/BuildOrder.h"
#include "content/CarModel.h"
#include "content/GamePlayScene.h"
#include "content/stations/Station.h"
#include "engine/audio/Sound.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/flow/MainMenu.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace gameplay = content::gameplay;
using engine::SceneObject;
using engine::Vec3;

std::string Script(int level) {
    return std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/gameplay_level" +
           std::to_string(level) + ".txt";
}

class Stations : public testing_support::SceneFixture {
protected:
    void Load(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
        Frames(2);
    }

    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    game::GamePlayManager& Manager() { return *game::GamePlayManager::Instance(); }
    game::CarPartsController& Car() {
        return *At(gameplay::kCar).GetComponent<game::CarPartsController>();
    }
    bool Appreciated() { return At(gameplay::kAppreciation).ActiveSelf(); }
    engine::Slider& DipSlider() { return *At(gameplay::kDipSlider).GetComponent<engine::Slider>(); }
    // Puts the standing car at a place, as the lifter would lower it there.
    void PutCar(const Vec3& at) { At(gameplay::kCar).SetPosition(at); }
    void FinishWelding() {
        for (int i = 0; i < content::car::kWeldPointCount; ++i) {
            game::EventManager::TriggerEvent(game::events::kNextWelding);
        }
        Frames(1);
    }
    // Puts the welded body in the primer until the dip is done, as the lifter would hold it.
    void Dip() {
        PutCar(At(gameplay::kPool).Position() + Vec3(0.0f, -0.6f, 0.0f));
        for (int f = 0; f < 600 && !Car().isBaseColorApplied; ++f) Frames(1);
        ASSERT_TRUE(Car().isBaseColorApplied);
    }

    // Plays frames with the committed script or the bot until the appreciation dialog shows;
    // returns the frame it showed, or 0.
    int PlayUntilAppreciated(int level, bool autoplay, int frames, bool touch = false) {
        frontend::InputScript script;
        std::string error;
        if (!autoplay) {
            EXPECT_TRUE(frontend::InputScript::ParseFile(Script(level), &script, &error)) << error;
        }
        // The bot's touch hands press the screen through a pointer, as the window's would.
        engine::ScreenPointer pointer;
        bot::PointerScreen screen(pointer);
        bot::Autoplay direct;
        bot::Autoplay touching(screen);
        bot::Autoplay& player = touch ? touching : direct;
        for (int f = 1; f <= frames; ++f) {
            if (autoplay) {
                player.BeforeFrame(Rt());
                if (player.Failed()) {
                    ADD_FAILURE() << player.Failure();
                    return 0;
                }
            } else {
                script.Apply(Rt(), static_cast<std::uint64_t>(f));
            }
            Rt().Frame(1.0f / 60.0f);
            if (Appreciated()) return f;
        }
        return 0;
    }
};

// --- whole stations through the controls ----------------------------------------------------

struct PlayCase {
    int level;
    bool autoplay;
    /// The bot plays with its touch hands.
    bool touch = false;
};

class WholeStation : public Stations, public testing::WithParamInterface<PlayCase> {};

TEST_P(WholeStation, PlaysFromTheStartToTheAppreciationDialogTheSameWayTwice) {
    const PlayCase c = GetParam();
    std::string dumps[2];
    for (std::string& dump : dumps) {
        Restart();
        Load(c.level);
        const int frame = PlayUntilAppreciated(c.level, c.autoplay, 3000, c.touch);
        ASSERT_GT(frame, 0) << "the station never ends";
        EXPECT_EQ(Errors(), 0);
        if (c.level == 0) {
            // Dipped, primed and set down in the holder.
            game::CarPartsController& car = Car();
            EXPECT_TRUE(car.isBaseColorApplied);
            EXPECT_TRUE(car.isGameOver);
            EXPECT_EQ(car.carParts.carMeshparts[0]->GetSharedMaterial(), content::PrimerGrey());
            EXPECT_LT(
                glm::distance(At(gameplay::kCar).Position(), At(gameplay::kHolder).Position()),
                1e-3f);
        } else {
            game::CarOriginalParts& parts = Car().carParts;
            for (auto* slot : {&parts.leftDoor, &parts.rightDoor, &parts.bonat}) {
                EXPECT_TRUE((*slot)->originalPart->ActiveSelf()) << (*slot)->partName;
            }
            EXPECT_EQ(Car().partsIndex, 3);
        }
        // The log is captured across runs of the process; the scene must match.
        dump = frontend::DumpScene(Rt())["objects"].dump();
    }
    EXPECT_TRUE(dumps[0] == dumps[1]) << "two runs differ";
}

INSTANTIATE_TEST_SUITE_P(ScriptAndBot, WholeStation,
                         testing::Values(PlayCase{0, false}, PlayCase{0, true}, PlayCase{1, false},
                                         PlayCase{1, true}, PlayCase{0, true, true},
                                         PlayCase{1, true, true}),
                         [](const testing::TestParamInfo<PlayCase>& i) {
                             return std::string(i.param.touch      ? "TouchBot"
                                                : i.param.autoplay ? "Bot"
                                                                   : "Script") +
                                    "Level" + std::to_string(i.param.level);
                         });

TEST_F(Stations, TheWeldingArmMovesOnlyAtTheStationsThatDriveIt) {
    // Stations 0 and 1 drive it; elsewhere it stands out of sight, and its keys must not move
    // it (nor run its motor).
    for (int level = 0; level < content::stations::kStationCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        Load(level);
        game::CraneControls& arm = *Manager().gpItems.roboticArm;
        const engine::Quat before = arm.armBase.armTransform->Rotation();
        for (int f = 0; f < 30; ++f) {
            Rt().Input().SetAxis(arm.armBase.armMovementAxisName, 1.0f);
            Frames(1);
        }
        Rt().Input().SetAxis(arm.armBase.armMovementAxisName, 0.0f);
        const bool moved = arm.armBase.armTransform->Rotation() != before;
        EXPECT_EQ(moved, level <= 1);
    }
}

TEST_F(Stations, TheLifterHooksTheWeldedBodyThroughItsStickAlone) {
    Load(0);
    FinishWelding();
    auto& lifter = *At(gameplay::kWeldingLifter).GetComponent<game::CraneLifterScript>();
    ASSERT_TRUE(lifter.canControl);
    Rt().Input().SetAxis("Vertical", -1.0f);
    Frames(60);
    Rt().Input().SetAxis("Vertical", 0.0f);
    EXPECT_EQ(lifter.joint->ConnectedBody().Get(),
              At(gameplay::kCar).GetComponent<engine::RigidBody>());
    EXPECT_FALSE(At(gameplay::kCar).GetComponent<engine::RigidBody>()->IsKinematic());
}

// --- the end of welding, by level index ---------------------------------------------------

TEST_F(Stations, TheThirdNextWeldingHandsTheWeldedBodyToTheLifterOnlyAtTheWeldingLevel) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "level index " << level);
        Restart();
        Load(level);
        game::GamePlayManager& m = Manager();
        for (int i = 0; i < 2; ++i) game::EventManager::TriggerEvent(game::events::kNextWelding);
        Frames(1);
        EXPECT_FALSE(m.gpItems.chainLifter->canControl) << "not before the last weld point";
        game::EventManager::TriggerEvent(game::events::kNextWelding);
        Frames(10);
        EXPECT_EQ(Car().weldingPartIndex, 3);
        EXPECT_TRUE(m.gpItems.otherAudioSource->IsPlaying());  // the success cue
        if (level == 0) {
            EXPECT_TRUE(m.gpItems.chainLifter->canControl);
            EXPECT_TRUE(m.gpItems.chainLifter->Owner().ActiveInHierarchy());
            EXPECT_FALSE(m.gpItems.roboticArm->canControl);
            EXPECT_FALSE(m.uiItems.weldingButton->ActiveSelf());
            EXPECT_TRUE(At(gameplay::kPool).Child(1).ActiveSelf());
            EXPECT_EQ(m.uiItems.rigthJoyStick->alpha, 1.0f);
            EXPECT_EQ(m.uiItems.objectText->text.front(), m.objective->levelObjectives[1].front());
        } else {
            EXPECT_FALSE(m.gpItems.chainLifter->canControl);
            EXPECT_TRUE(m.gpItems.roboticArm->canControl);
            // Still the fitting level's own objective.
            EXPECT_EQ(m.objective->levelObjectives[3].rfind(m.uiItems.objectText->text, 0), 0u);
        }
        EXPECT_EQ(Errors(), 0);
    }
}

// --- the dip --------------------------------------------------------------------------------

TEST_F(Stations, LeavingThePoolKeepsTheDipAndDippingAgainGoesOnFromThere) {
    Load(0);
    FinishWelding();
    // Deep enough that the hull and the roof's hook point are both in the primer.
    const Vec3 pool = At(gameplay::kPool).Position() + Vec3(0.0f, -0.6f, 0.0f);
    const Vec3 away = At(gameplay::kCar).Position();
    const float full = DipSlider().Value();
    PutCar(pool);
    Frames(60);  // 1 s in the pool
    const float afterFirst = DipSlider().Value();
    // Once per physics step, however many of the car's colliders touch the pool.
    EXPECT_NEAR(afterFirst, full - 1.0f, 0.05f);
    EXPECT_EQ(Manager().gpItems.otherAudioSource->clip.Get(), Manager().gpItems.clip[0].Get());
    PutCar(away);
    Frames(60);
    EXPECT_FLOAT_EQ(DipSlider().Value(), afterFirst);
    EXPECT_FALSE(Car().isBaseColorApplied);
    PutCar(pool);
    Frames(static_cast<int>(afterFirst * 60.0f) + 5);
    game::CarPartsController& car = Car();
    EXPECT_TRUE(car.isBaseColorApplied);
    EXPECT_LE(DipSlider().Value(), 0.0f);
    // The pool sound is cut off and the success cue follows at once.
    EXPECT_EQ(Manager().gpItems.otherAudioSource->clip.Get(), Manager().gpItems.clip[1].Get());
    EXPECT_TRUE(Manager().gpItems.otherAudioSource->IsPlaying());
    EXPECT_EQ(car.carParts.carMeshparts[0]->GetSharedMaterial(), content::PrimerGrey());
    EXPECT_FALSE(At(gameplay::kPool).Child(1).ActiveSelf());
    EXPECT_TRUE(At("Levels/Welding/LevelEnd").ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

// --- the car holder -------------------------------------------------------------------------

// The lifter's two sticks worked through the screen, one finger on each, as a player holds them.
class LifterSticks {
public:
    explicit LifterSticks(engine::Runtime& rt) : rt_(rt) {}

    /// Holds the stick that drives `verticalAxis` at (x, y), each in -1..1; 0, 0 lets it go.
    void Set(const char* verticalAxis, float x, float y) {
        const engine::Joystick* stick = Find(verticalAxis);
        ASSERT_NE(stick, nullptr) << "no stick on screen drives " << verticalAxis;
        const engine::PixelRect rect = layout_.RectOf(*stick);
        const std::int64_t finger = std::string(verticalAxis) == content::axes::kLifterHoist ? 1 : 2;
        const engine::Vec2 centre = rect.Center();
        if (x == 0.0f && y == 0.0f) {
            pointer_.Up(rt_, layout_, finger, centre);
            return;
        }
        const engine::Vec2 at = centre + engine::Vec2(x, y) * engine::ScreenPointer::StickTravel(rect);
        if (!pointer_.Holds(*stick)) {
            pointer_.Down(rt_, layout_, finger, centre);
            ASSERT_TRUE(pointer_.Holds(*stick)) << "the stick for " << verticalAxis << " is covered";
        }
        pointer_.Move(rt_, layout_, finger, at);
    }

private:
    const engine::Joystick* Find(const char* verticalAxis) const {
        for (const engine::Joystick* j : rt_.FindComponents<engine::Joystick>(false)) {
            if (j->verticalAxis == verticalAxis) return j;
        }
        return nullptr;
    }

    engine::Runtime& rt_;
    engine::UiLayout layout_{engine::UiLayout::kReferenceSize};
    engine::ScreenPointer pointer_;
};

// Carried over the pool to the holder without the dip, the bare body is not set down: the
// holder takes it only once it is dipped. Then dipped and carried back, it is.
TEST_F(Stations, TheHolderTakesTheBodyOnlyOnceItIsDipped) {
    Load(0);
    FinishWelding();
    game::CarPartsController& car = Car();
    const auto* body = At(gameplay::kCar).GetComponent<engine::RigidBody>();
    const float full = DipSlider().Value();
    LifterSticks sticks(Rt());
    const char* hoist = content::axes::kLifterHoist;
    const char* travel = content::axes::kLifterTravelZ;
    // Each step: the stick, where it is held, and for how many frames (the lifter moves 0.05
    // a frame at full stick).
    struct Step {
        const char* stick;
        float y;
        int frames;
    };
    auto play = [&](std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            sticks.Set(step.stick, 0.0f, step.y);
            Frames(step.frames);
            sticks.Set(step.stick, 0.0f, 0.0f);
        }
    };
    // Down onto the roof until the hook holds the body, up, and 14 along: straight over the
    // pool to the holder; settle, then lower it into the holder.
    play({{hoist, -1.0f, 45}, {hoist, 1.0f, 65}, {travel, 1.0f, 280}, {hoist, 0.0f, 65},
          {hoist, -1.0f, 50}});
    ASSERT_EQ(game::GamePlayManager::Instance()->gpItems.chainLifter->joint->ConnectedBody().Get(),
              body)
        << "the hook lost the body";
    EXPECT_LT(glm::distance(At(gameplay::kCar).Position(), At(gameplay::kHolder).Position()),
              1.0f)
        << "not lowered into the holder";
    Frames(300);
    EXPECT_FALSE(car.isGameOver);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FALSE(Appreciated());
    EXPECT_FLOAT_EQ(DipSlider().Value(), full);
    EXPECT_FALSE(car.isBaseColorApplied);
    EXPECT_NE(car.carParts.carMeshparts[0]->GetSharedMaterial(), content::PrimerGrey());

    // Up, 7 back to the pool, down into the primer until the dip is done, up, 7 on to the
    // holder, and down into it.
    play({{hoist, 1.0f, 50}, {travel, -1.0f, 140}, {hoist, 0.0f, 65}, {hoist, -1.0f, 300},
          {hoist, 1.0f, 60}, {travel, 1.0f, 140}, {hoist, 0.0f, 65}, {hoist, -1.0f, 50}});
    EXPECT_TRUE(car.isBaseColorApplied);
    EXPECT_TRUE(car.isGameOver);
    EXPECT_LT(glm::distance(At(gameplay::kCar).Position(), At(gameplay::kHolder).Position()),
              1e-3f);
    Frames(125);
    EXPECT_TRUE(Appreciated());
    EXPECT_EQ(Errors(), 0);
}

// The committed script plays the same through the station's controls from its start.
TEST_F(Stations, TheCommittedScriptSetsTheBodyDownOnlyAfterTheDip) {
    Restart();
    content::RegisterBuildOrder(Rt());
    game::MainMenu::selectedLevelIndex = 0;
    ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(
        std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/gameplay_level0_holder_before_dip.txt",
        &script, &error))
        << error;
    const float full = DipSlider().Value();
    int appreciated = 0;
    for (int f = 1; f <= 3000 && appreciated == 0; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        if (f == 1399) {
            // Lowered into the holder undipped, it hangs there on the hook.
            SCOPED_TRACE("before the dip");
            EXPECT_EQ(Car().weldingPartIndex, 3);
            EXPECT_LT(glm::distance(At(gameplay::kCar).Position(), At(gameplay::kHolder).Position()),
                      0.5f);
            EXPECT_FALSE(Car().isGameOver);
            EXPECT_FLOAT_EQ(DipSlider().Value(), full);
        }
        if (Appreciated()) appreciated = f;
    }
    ASSERT_GT(appreciated, 2275);
    EXPECT_TRUE(Car().isBaseColorApplied);
    EXPECT_TRUE(Car().isGameOver);
    EXPECT_EQ(Car().carParts.carMeshparts[0]->GetSharedMaterial(), content::PrimerGrey());
    EXPECT_EQ(script.UnreachedCount(), 0u);
    EXPECT_EQ(Errors(), 0);
}

// Once the lifter has control of the fitting station, the arms' grippers stand idle: the bonnet
// lowered on the hook onto the second arm's gripper stays on the hook and goes on to its slot
// (the gripper took it once, and it hung between the two for good; the soft-lock hunt met it).
TEST_F(Stations, AnIdleArmsGripperLeavesTheBonnetOnTheHook) {
    Restart();
    content::RegisterBuildOrder(Rt());
    game::MainMenu::selectedLevelIndex = 1;
    ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(
        std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/gameplay_level1_bonnet_past_arm.txt",
        &script, &error))
        << error;
    auto& secondHead = *At(gameplay::kSecondArm)
                            .GetComponentInChildren<game::RobotTriggerScript>(true)
                            ->joint;
    auto& hook = *At(gameplay::kFittingLifter).GetComponent<game::CraneLifterScript>()->joint;
    int appreciated = 0;
    for (int f = 1; f <= 2400 && appreciated == 0; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        if (f == 1385) {
            SCOPED_TRACE("the bonnet down on the idle gripper");
            ASSERT_NE(hook.ConnectedBody().Get(), nullptr);
            EXPECT_EQ(hook.ConnectedBody()->Owner().Name(), "BonnetPart");
            EXPECT_LT(glm::distance(hook.ConnectedBody()->Owner().Position(),
                                    secondHead.Owner().Position()),
                      0.5f);
            EXPECT_EQ(secondHead.ConnectedBody().Get(), nullptr);
        }
        if (Appreciated()) appreciated = f;
    }
    EXPECT_GT(appreciated, 1700);
    EXPECT_EQ(Car().partsIndex, 3);
    EXPECT_TRUE(Car().carParts.bonat->originalPart->ActiveSelf());
    EXPECT_EQ(script.UnreachedCount(), 0u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Stations, TheHolderSetsTheBodyDownOnceAndEndsTheWeldingLevel) {
    Load(0);
    FinishWelding();
    Dip();
    SceneObject& car = At(gameplay::kCar);
    const SceneObject& holder = At(gameplay::kHolder);
    PutCar(holder.Position() + Vec3(0.1f, 0.2f, -0.2f));
    Frames(2);
    EXPECT_TRUE(Car().isGameOver);
    EXPECT_LT(glm::distance(car.Position(), holder.Position()), 1e-4f);
    EXPECT_TRUE(car.GetComponent<engine::RigidBody>()->IsKinematic());
    EXPECT_FALSE(car.GetComponentInChildren<engine::MeshCollider>()->Convex());
    // A second contact changes nothing: the body stays where it is put.
    const Vec3 moved = holder.Position() + Vec3(0.0f, 3.0f, 0.0f);
    PutCar(moved);
    Frames(2);
    PutCar(holder.Position() + Vec3(0.3f, 0.1f, 0.0f));
    Frames(2);
    EXPECT_GT(glm::distance(car.Position(), holder.Position()), 0.2f);
    EXPECT_FALSE(Appreciated());
    Frames(120);  // 2 s after the first contact
    EXPECT_TRUE(Appreciated());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Stations, TheHolderIgnoresTheCarAtOtherLevels) {
    Load(1);
    SceneObject* holder = nullptr;
    Build([&](engine::Runtime& rt) {
        holder = &rt.CreateObject("OtherHolder");
        holder->SetTag("CarHolder");
        holder->SetPosition({60.0f, 0.0f, 0.0f});
        auto& box = holder->AddComponent<engine::BoxCollider>();
        box.SetSize({2.0f, 0.6f, 4.4f});
        box.SetTrigger(true);
    });
    PutCar(holder->Position() + Vec3(0.2f, 0.1f, 0.0f));
    Frames(150);
    EXPECT_FALSE(Car().isGameOver);
    EXPECT_FALSE(Appreciated());
    EXPECT_GT(glm::distance(At(gameplay::kCar).Position(), holder->Position()), 0.1f);
}

TEST_F(Stations, WithoutADialogManagerTheHolderReportsItAndTheGameGoesOn) {
    Load(0);
    FinishWelding();
    Dip();
    engine::Component::Destroy(At("GameManager"));
    Frames(1);
    PutCar(At(gameplay::kHolder).Position() + Vec3(0.0f, 0.2f, 0.0f));
    Frames(2);
    EXPECT_TRUE(Car().isGameOver);
    EXPECT_EQ(Errors("no GameManager"), 1);
    Frames(10);
    EXPECT_EQ(Errors(), 1);
}

// --- the fitting station's hand-overs ------------------------------------------------------

TEST_F(Stations, TheFittingHandOversSwingTheArmsAwayAndFixTheCameraOnTheLifter) {
    Load(1);
    game::GamePlayManager& m = Manager();
    auto& first = *m.gpItems.roboticArm;
    auto& second = *At(gameplay::kSecondArm).GetComponent<game::CraneControls>();
    ASSERT_TRUE(second.Owner().ActiveSelf());
    EXPECT_EQ(m.uiItems.rigthJoyStick->alpha, 0.0f);
    EXPECT_FALSE(m.uiItems.canvasMap->ActiveSelf());

    // Fitting the left door: 1.5 s later the second arm has control.
    game::EventManager::TriggerEvent(Car().partsEventName);
    Frames(80);
    EXPECT_TRUE(first.canControl);
    Frames(20);
    EXPECT_FALSE(first.canControl);
    EXPECT_TRUE(second.canControl);
    EXPECT_TRUE(Car().carParts.rightDoor->Owner().ActiveSelf());
    Frames(60);
    EXPECT_NEAR(first.armBase.armTransform->EulerAngles().y, 280.0f, 0.5f);
    const Vec3 firstBase = first.armBase.armTransform->EulerAngles();
    Rt().Input().SetAxis("ArmBase", 1.0f);
    Frames(10);
    Rt().Input().SetAxis("ArmBase", 0.0f);
    EXPECT_EQ(first.armBase.armTransform->EulerAngles(), firstBase) << "the first arm follows";

    // Fitting the right door: the lifter, the camera fixed on it.
    game::EventManager::TriggerEvent(Car().partsEventName);
    Frames(100);
    auto& lifter = *At(gameplay::kFittingLifter).GetComponent<game::CraneLifterScript>();
    EXPECT_FALSE(second.canControl);
    EXPECT_TRUE(lifter.canControl);
    EXPECT_TRUE(lifter.Owner().ActiveInHierarchy());
    EXPECT_EQ(m.uiItems.rigthJoyStick->alpha, 1.0f);
    EXPECT_FALSE(m.gpItems.camera->canRotate);
    // The camera circles a point that goes with the lifter.
    const SceneObject* circled = m.gpItems.camera->target.Get();
    ASSERT_NE(circled, nullptr);
    EXPECT_TRUE(circled == &lifter.Owner() || circled->Parent() == &lifter.Owner());
    Frames(60);
    EXPECT_NEAR(second.armBase.armTransform->EulerAngles().y, 80.0f, 0.5f);

    // The bonnet, the last part: no hand-over, the dialog 2 s later.
    EXPECT_FALSE(Appreciated());
    game::EventManager::TriggerEvent(Car().partsEventName);
    Frames(125);
    EXPECT_TRUE(Appreciated());
    EXPECT_TRUE(lifter.canControl);
    EXPECT_EQ(Errors(), 0);
}

// Each machine of the fitting station, the part it brings and the car are on screen while it
// works, and none of them lies under a control the player needs.
TEST_F(Stations, TheFittingCameraShowsEachMachineItsPartAndTheCarClearOfTheControls) {
    Load(1);
    game::GamePlayManager& m = Manager();
    const engine::Camera& camera = *m.gpItems.camera->Owner().GetComponent<engine::Camera>();
    const engine::UiLayout layout(engine::UiLayout::kReferenceSize);
    auto expectShown = [&](const char* what, const Vec3& at) {
        const Vec3 p = camera.WorldToScreenPoint(at);
        SCOPED_TRACE(what);
        ASSERT_GT(p.z, 0.0f) << "behind the camera";
        EXPECT_TRUE(p.x > 40.0f && p.x < 1240.0f && p.y > 40.0f && p.y < 680.0f)
            << "off screen at " << p.x << ", " << p.y;
        const engine::UIControl* over = engine::ControlAt(Rt(), layout, {p.x, p.y});
        EXPECT_TRUE(over == nullptr || dynamic_cast<const engine::DragSurface*>(over) != nullptr)
            << "under " << over->Owner().Path();
    };
    auto toolHead = [](const SceneObject& arm) {
        return arm.GetComponentInChildren<game::RobotTriggerScript>()->Owner().Position();
    };
    const Vec3 carMiddle = At(gameplay::kCar).Position() + Vec3(0.0f, 0.8f, 0.0f);
    auto part = [&](int i) { return Car().carPartsPickAbles[i]->Owner().Position(); };

    expectShown("first arm", toolHead(m.gpItems.roboticArm->Owner()));
    expectShown("left door", part(0));
    expectShown("car", carMiddle);

    game::EventManager::TriggerEvent(Car().partsEventName);
    Frames(100);
    expectShown("second arm", toolHead(At(gameplay::kSecondArm)));
    expectShown("right door", part(1));
    expectShown("car", carMiddle);

    game::EventManager::TriggerEvent(Car().partsEventName);
    Frames(100);
    const SceneObject& lifter = At(gameplay::kFittingLifter);
    expectShown("lifter", lifter.Position());
    expectShown("bonnet", part(2));
    expectShown("car", carMiddle);
}

// The lifter's view at the windscreen and tyre stations shows the trolley and the whole car
// clear of the controls: its sticks stand in the corners, not on the car.
TEST_F(Stations, TheLifterViewShowsTheCarClearOfTheControlsAtThePartsStations) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        Frames(5);
        game::GamePlayManager& m = Manager();
        ASSERT_FALSE(m.gpItems.camera->canRotate);
        EXPECT_EQ(m.uiItems.rigthJoyStick->alpha, 1.0f);
        const engine::Camera& camera = *m.gpItems.camera->Owner().GetComponent<engine::Camera>();
        const engine::UiLayout layout(engine::UiLayout::kReferenceSize);
        const SceneObject& body = At(gameplay::kCar);
        const float half = 0.45f * content::car::kLength;
        for (const Vec3& local :
             {Vec3(0.0f, 0.8f, 0.0f), Vec3(0.0f, 0.8f, half), Vec3(0.0f, 0.8f, -half),
              Vec3(content::car::kHalfWidth, 0.5f, -half),
              Vec3(-content::car::kHalfWidth, 0.5f, -half)}) {
            const Vec3 p = camera.WorldToScreenPoint(body.TransformPoint(local));
            SCOPED_TRACE("car point " + std::to_string(local.x) + ", " + std::to_string(local.z));
            ASSERT_GT(p.z, 0.0f) << "behind the camera";
            EXPECT_TRUE(p.x > 0.0f && p.x < 1280.0f && p.y > 0.0f && p.y < 720.0f)
                << "off screen at " << p.x << ", " << p.y;
            const engine::UIControl* over = engine::ControlAt(Rt(), layout, {p.x, p.y});
            EXPECT_TRUE(over == nullptr ||
                        dynamic_cast<const engine::DragSurface*>(over) != nullptr)
                << "under " << over->Owner().Path();
        }
    }
}

// --- the welding level's start ------------------------------------------------------------

TEST_F(Stations, TheHandHintStaysForFourSecondsOfPlayAlsoWhenPaused) {
    Load(0);
    SceneObject& hint = At("Levels/Welding/HandHint");
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_EQ(Manager().uiItems.rigthJoyStick->alpha, 0.0f);
    engine::Time::SetTimeScale(0.0f);
    Frames(600);
    EXPECT_TRUE(hint.ActiveSelf());
    engine::Time::SetTimeScale(1.0f);
    Frames(230);
    EXPECT_TRUE(hint.ActiveSelf());
    Frames(20);
    EXPECT_FALSE(hint.ActiveSelf());
}

}  // namespace
