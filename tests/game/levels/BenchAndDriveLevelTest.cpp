/*
 * Tests two late levels: a bench where two sliders set a fuel and air mixture, and a drive that
 * ends when the ground under the car is the finish. The fixtures build the shared station plus the
 * props each level refers to, mostly in the state opposite to the one the level's start should
 * leave, so that the change can be seen. After a first frame has run the start, the tests move
 * sliders or let frames pass, then check level state, the success cue and the appreciation dialog.
 * Both levels must end once only, even when their ending condition goes on being met.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/AnimationController.h"
#include "engine/render/ParticleEmitter.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"
#include "tests/game/levels/LevelsTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec3;
using engine::Vec4;
using levels_test::Station;
using Kind = vehicle::DrivingButton::Kind;

// The driving controls of the vehicle package: a root (hidden) with one button of each kind.
engine::SceneObject& DrivingControls(engine::Runtime& rt) {
    engine::SceneObject& root = rt.CreateObject("VehicleControls");
    // All four buttons share one object name, so tests look them up by kind with
    // DrivingButton::Find.
    for (Kind k : {Kind::SteerLeft, Kind::SteerRight, Kind::Brake, Kind::Accelerate}) {
        engine::SceneObject& o = rt.CreateObject("Button", &root);
        o.AddComponent<vehicle::DrivingButton>().SetKind(k);
    }
    root.SetActive(false);
    return root;
}

// A car on a kinematic chassis, so it stays where a case puts it.
vehicle::CarController& TestCar(engine::Runtime& rt, const Vec3& at) {
    engine::SceneObject& o = rt.CreateObject("TestCar");
    o.SetPosition(at);
    o.AddComponent<engine::RigidBody>().SetKinematic(true);
    o.AddComponent<engine::BoxCollider>().SetSize({1.8f, 1.0f, 4.0f});
    return o.AddComponent<vehicle::CarController>();
}

// A box collider of 20 x 1 x 20 whose top lies `depth` below y = 0.
engine::BoxCollider& Ground(engine::Runtime& rt, const char* tag, float depth, bool trigger) {
    engine::SceneObject& o = rt.CreateObject(tag);
    o.SetTag(tag);
    // The position is the box centre and half its height is 0.5, so depth 9 puts the centre at
    // -9.5 and the top at -9. A negative depth raises the box: -3 makes it span y = 2 to 3.
    o.SetPosition({0, -depth - 0.5f, 0});
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize({20, 1, 20});
    box.SetTrigger(trigger);
    return box;
}

// The constructor builds the scene and runs one frame, so each test begins with the bench started
// and two slider changes already counted.
class BenchLevelTest : public testing_support::SceneFixture {
protected:
    BenchLevelTest() {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& levelObject = rt.CreateObject("TestBench");
            // BuildStation needs the level on an inactive object, so this comes before the call.
            levelObject.SetActive(false);
            level = &levelObject.AddComponent<game::Level6>();
            station = levels_test::BuildStation(rt, 5, *level);
            level->_RPMCamera = &rt.CreateObject("RpmView");
            level->_RPMCamera->SetActive(false);
            level->carController = &TestCar(rt, {0, 1, 0});
            level->vehicleControls = &DrivingControls(rt);
            level->otherControls = &rt.CreateObject("OtherControls");
            level->car = &rt.CreateObject("FactoryCar");
            level->level6Items = &rt.CreateObject("BenchProps");
            level->level6Items->SetActive(false);
            level->exaustParticles =
                &rt.CreateObject("Exhaust").AddComponent<engine::ParticleEmitter>();
            // Walks over the addresses of the two level fields, so that one body can create each
            // slider and store it in the right field.
            for (auto* slider : {&level->fuelSlider, &level->airSlider}) {
                const char* name = slider == &level->fuelSlider ? "Fuel" : "Air";
                auto& s = rt.CreateObject(name).AddComponent<engine::Slider>();
                s.SetMax(10.0f);
                // Both sliders share one handler that takes no value, so a move of either counts
                // as a change. It is attached before the level starts, which is why the two random
                // settings made by the start are counted too.
                s.onValueChanged.Add(
                    engine::Listener<float>::WithoutArguments(level, &game::Level6::OnFuelSlider));
                *slider = &s;
            }
            level->_CO2Text = &rt.CreateObject("Co2").AddComponent<engine::TextLabel>();
            engine::SceneObject& lifterObject = rt.CreateObject("Lifter");
            level->lifter = &lifterObject.AddComponent<engine::AnimationController>();
            level->lifter->AddBool("Up");
            lifterObject.SetActive(false);
        });
        Frames(1);
    }

    // Goes through the UI by path, as a player's drag would, then runs a frame so that the level
    // refreshes its mixture. A failed ASSERT here leaves only this helper; the calling test goes
    // on.
    void Move(engine::Slider& slider, float value) {
        ASSERT_EQ(engine::UiEvents::SetSlider(Rt(), slider.Owner().Path(), value),
                  engine::UiResult::Done);
        Frames(1);
    }

    game::Level6* level = nullptr;
    Station station;
};

TEST_F(BenchLevelTest, StartsTheBenchWithBothSlidersSetAtRandom) {
    EXPECT_FALSE(station.canvasMap->ActiveSelf());
    EXPECT_FALSE(station.mapCamera->ActiveSelf());
    EXPECT_FALSE(station.orbit->Owner().ActiveSelf());
    EXPECT_FALSE(level->car->ActiveSelf());
    EXPECT_TRUE(level->_RPMCamera->ActiveSelf());
    EXPECT_TRUE(level->lifter->Owner().ActiveSelf());
    EXPECT_TRUE(level->lifter->GetBool("Up"));
    EXPECT_TRUE(level->carController->canControl);
    EXPECT_EQ(level->carController->Steering(), 1.0f);
    EXPECT_FALSE(level->otherControls->ActiveSelf());
    EXPECT_TRUE(level->vehicleControls->ActiveSelf());
    EXPECT_TRUE(level->level6Items->ActiveSelf());
    // Nothing in the test presses this button; the level's start holds it down.
    EXPECT_TRUE(vehicle::DrivingButton::Find(*level->vehicleControls, Kind::SteerLeft).isHeld);
    // The smoke shade is the mixture divided by this number, so the range also keeps the divisor
    // away from zero.
    EXPECT_GE(level->rand, 0.6f);
    EXPECT_LE(level->rand, 1.4f);
    for (const engine::Slider* s : {level->fuelSlider.Get(), level->airSlider.Get()}) {
        EXPECT_GE(s->Value(), 0.0f);
        EXPECT_LE(s->Value(), 10.0f);
    }
    // Both values set by the start count as changes 1 and 2, and were written before the
    // first frame refreshed the CO2 value.
    EXPECT_EQ(level->count, 2);
    EXPECT_EQ(level->_CO2Text->text, "1.44");
    Frames(30);
    // The objectives are numbered from 0, so this is the fifteenth entry of the station's list.
    EXPECT_EQ(station.manager->uiItems.objectText->text, "objective 14");
}

TEST_F(BenchLevelTest, TheSixteenthSliderChangeEndsTheBenchOnce) {
    // Thirteen moves take the count from 2 to 15. Odd changes go to air and even ones to fuel,
    // with rising values from 1.5 to 7.5, so no slider is sent the same value twice in a row.
    for (int change = 3; change <= 15; ++change) {
        Move(change % 2 == 0 ? *level->fuelSlider : *level->airSlider, 0.5f * change);
    }
    EXPECT_EQ(level->count, 15);
    EXPECT_FALSE(level->isGameover) << "the 15th change does not end it";
    EXPECT_FALSE(station.cues->IsPlaying());

    Move(*level->fuelSlider, 2.0f);
    EXPECT_TRUE(level->isGameover);
    EXPECT_TRUE(station.SuccessCuePlaying());
    // The white comes from the ending, not the mixture: fuel 2 and air 7.5 give 0.15, which
    // divided by at least 0.6 is a shade of 0.25 at most.
    EXPECT_EQ(level->exaustParticles->startColor, Vec4(1, 1, 1, 1));
    Frames(250);  // 2 s here, then 2 s in the level dialogs
    EXPECT_TRUE(station.appreciation->ActiveSelf());
    EXPECT_FALSE(station.cues->IsPlaying());

    // Later changes still recolour the smoke, but start no second ending.
    station.appreciation->SetActive(false);
    Move(*level->airSlider, 0.0f);
    EXPECT_EQ(level->count, 17);
    EXPECT_EQ(level->exaustParticles->startColor, Vec4(0, 0, 0, 1));
    EXPECT_FALSE(station.cues->IsPlaying());
    // Waits as long as the first ending took, so that a second one would have time to show the
    // dialog hidden above.
    Frames(250);
    EXPECT_FALSE(station.appreciation->ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

// The coefficient is fuel * air / 100 and the label shows its reciprocal: 4 and 5 give 0.2 and
// "5.00", while zero fuel gives "Infinity" without an error. Four cases of three moves bring the
// count from 2 to 14; a fifth case would reach the sixteenth change and end the bench midway.
TEST_F(BenchLevelTest, SmokeAndCo2FollowTheMixture) {
    struct Case {
        float fuel, air;
        float coefficient;
        const char* labelAfterNextChange;
    };
    const Case cases[] = {
        {10, 10, 1.0f, "1.00"},
        {5, 10, 0.5f, "2.00"},
        {0, 10, 0.0f, "Infinity"},
        {4, 5, 0.2f, "5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fuel) + " x " + std::to_string(c.air));
        Move(*level->fuelSlider, c.fuel);
        Move(*level->airSlider, c.air);
        EXPECT_FLOAT_EQ(level->cofficient, c.coefficient);
        // The shade is capped at white: a coefficient of 1.0 gives 1 when rand is 0.6, but about
        // 0.71 when it is 1.4.
        const float t = std::min(1.0f, c.coefficient / level->rand);
        EXPECT_FLOAT_EQ(level->exaustParticles->startColor.r, t);
        EXPECT_EQ(level->exaustParticles->startColor.a, 1.0f);
        // The label shows the value the last frame computed, so the next change reveals it.
        Move(*level->airSlider, c.air == 10 ? 9.5f : c.air + 0.5f);
        EXPECT_EQ(level->_CO2Text->text, c.labelAfterNextChange);
    }
    EXPECT_EQ(Errors(), 0);
}

struct FinishCase {
    const char* name;
    float finishDepth;  // below the car's node
    bool finishIsTrigger;
    float coverDepth;  // an untagged collider between, or < 0 for none
    bool ends;
};

class DriveLevelTest : public testing_support::SceneFixture,
                       public ::testing::WithParamInterface<FinishCase> {
protected:
    void BuildDrive(const FinishCase& c) {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& levelObject = rt.CreateObject("TestDrive");
            levelObject.SetActive(false);
            level = &levelObject.AddComponent<game::Level7>();
            station = levels_test::BuildStation(rt, 6, *level);
            // The car's node sits at the origin, so depths below y = 0 are also depths below the
            // car.
            level->carController = &TestCar(rt, {0, 0, 0});
            level->vehicleControls = &DrivingControls(rt);
            level->otherControls = &rt.CreateObject("OtherControls");
            level->car = &rt.CreateObject("FactoryCar");
            Ground(rt, "Finish", c.finishDepth, c.finishIsTrigger);
            // The cover is one unit thick, so at depth 1 it ends at y = -2, clear above a finish
            // at depth 4.
            if (c.coverDepth >= 0.0f) Ground(rt, "Untagged", c.coverDepth, false);
        });
    }

    game::Level7* level = nullptr;
    Station station;
};

TEST_P(DriveLevelTest, EndsOnceWhenTheGroundBelowIsTheFinish) {
    const FinishCase& c = GetParam();
    BuildDrive(c);
    Frames(1);
    EXPECT_TRUE(level->carController->canControl);
    EXPECT_FALSE(level->car->ActiveSelf());
    EXPECT_FALSE(level->otherControls->ActiveSelf());
    EXPECT_TRUE(level->vehicleControls->ActiveSelf());
    for (Kind k : {Kind::SteerLeft, Kind::SteerRight, Kind::Brake}) {
        EXPECT_TRUE(vehicle::DrivingButton::Find(*level->vehicleControls, k).ImageEnabled());
    }
    EXPECT_FALSE(
        vehicle::DrivingButton::Find(*level->vehicleControls, Kind::Accelerate).ImageEnabled());

    Frames(2);
    EXPECT_EQ(level->isGameOver, c.ends);
    // Checked within a few frames of the start, while the short cue can still be heard; after the
    // long wait below it has run out.
    EXPECT_EQ(station.SuccessCuePlaying(), c.ends);
    // The car stays on the finish: the cue is not played again once it has run out, and the
    // dialog is asked for once.
    Frames(250);
    EXPECT_EQ(station.appreciation->ActiveSelf(), c.ends);
    EXPECT_FALSE(station.cues->IsPlaying());
    EXPECT_TRUE(level->carController->canControl) << "the car stays controllable";
    EXPECT_EQ(Errors(), 0);
}

// The distances lie on both sides of a reach of ten units: 9 ends the level and 10.5 does not. A
// trigger counts as ground, the nearest collider hides a finish beneath it, and a finish overhead
// is ignored. The names become test name suffixes, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(Finish, DriveLevelTest,
                         ::testing::Values(FinishCase{"Below", 0.5f, false, -1, true},
                                           FinishCase{"NineUnitsBelow", 9.0f, false, -1, true},
                                           FinishCase{"TriggerBelow", 2.0f, true, -1, true},
                                           FinishCase{"MoreThanTenBelow", 10.5f, false, -1, false},
                                           FinishCase{"UnderOtherGround", 4.0f, false, 1.0f, false},
                                           FinishCase{"AboveTheCar", -3.0f, false, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
