/*
 * Drives a car through a physics scene one step at a time and checks where it ends up, how it
 * stands and what its engine, wheels and sound do. Each test sets inputs on the shared controller,
 * either directly or through the on-screen driving buttons, advances the scene with Steps and then
 * reads the car back. Tables of cases call Reset before each case when they need a fresh car; the
 * button and sound tables instead run on in one scene, so the order of their cases matters. Most
 * limits are ranges rather than exact values, while the repeat drive and the parked car are
 * compared exactly.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine/input/VirtualInput.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "packages/vehicle/EngineSound.h"
#include "tests/packages/vehicle/CarTestScene.h"

namespace vehicle_test {
namespace {

using Kind = vehicle::DrivingButton::Kind;

// Rejects both NaN and infinity in any component, so a single bad axis is enough to fail.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One stretch of a drive with its inputs held constant. The next phase carries on from the speed
// and place this one left, so {100, 1, 0, 0} followed by {60, 0, 0, 1} is a run-up and then a full
// stop.
struct Phase {
    int steps;
    float throttle;
    float steering;
    float brake;
};

// What a drive left behind: the pose and signed speed at its end, plus two values gathered after
// every step, so that trouble in the middle of a drive still shows.
struct Outcome {
    Vec3 position;
    Vec3 forward;
    Vec3 up;
    float speed;
    float lowest;  // lowest chassis height seen
    // Stays true only while the position and the engine speed were finite after each step.
    bool finite;
};

// One row of the flat-road table. Its check holds only what is particular to the case; the loop
// tests finiteness, uprightness and the lowest height for all of them.
struct DriveCase {
    const char* name;
    bool control;
    // Height of the chassis origin at the start. The car rests near 0.6, so 0.75 lets it drop a
    // little onto its springs.
    float startHeight;
    std::vector<Phase> phases;
    std::function<void(const Outcome&)> check;
};

class DriveTest : public CarScene {};

TEST_F(DriveTest, CarAnswersItsInputsOnFlatGround) {
    const std::vector<DriveCase> cases = {
        {"settles on its springs",
         true,
         0.75f,
         {{100, 0, 0, 0}},
         [](const Outcome& o) {
             // Sideways and lengthwise drift together: a car set down without inputs must not
             // creep.
             EXPECT_LT(std::hypot(o.position.x, o.position.z), 0.05f);
             EXPECT_NEAR(o.position.y, 0.6f, 0.1f);
             // The drop may press the chassis below its resting 0.6, but by less than 0.2.
             EXPECT_GT(o.lowest, 0.4f) << "the springs carry the car";
         }},
        {"accelerates straight ahead",
         true,
         0.75f,
         {{150, 1, 0, 0}},
         [](const Outcome& o) {
             EXPECT_GT(o.speed, 12.0f);
             EXPECT_GT(o.position.z, 15.0f);
             EXPECT_LT(std::abs(o.position.x), 0.5f);
         }},
        {"steers right",
         true,
         0.75f,
         {{75, 0.6f, 1, 0}},
         [](const Outcome& o) {
             EXPECT_GT(o.position.x, 0.5f);
             // On level ground a forward x of 0.3 is a heading about 17 degrees to the right of
             // +z, so the car has really turned and not just slid sideways.
             EXPECT_GT(o.forward.x, 0.3f);
         }},
        {"steers left",
         true,
         0.75f,
         {{75, 0.6f, -1, 0}},
         [](const Outcome& o) {
             EXPECT_LT(o.position.x, -0.5f);
             EXPECT_LT(o.forward.x, -0.3f);
         }},
        {"coasts when let go",
         true,
         0.75f,
         {{100, 1, 0, 0}, {50, 0, 0, 0}},
         [](const Outcome& o) { EXPECT_GT(o.speed, 9.0f); }},
        {"brakes to a stop",
         true,
         0.75f,
         {{100, 1, 0, 0}, {60, 0, 0, 1}},
         [](const Outcome& o) { EXPECT_LT(std::abs(o.speed), 1.0f); }},
        {"backs up when the brake is held at a standstill",
         true,
         0.75f,
         {{150, 0, 0, 1}},
         [](const Outcome& o) {
             // A held brake doubles as reverse once the car stands, so the forward speed turns
             // negative and the car moves towards -z. That is also why the braking case above
             // compares the absolute speed.
             EXPECT_LT(o.speed, -1.0f);
             EXPECT_LT(o.position.z, -1.0f);
         }},
        {"ignores its inputs without control",
         false,
         0.75f,
         {{150, 1, 1, 0}},
         [](const Outcome& o) { EXPECT_LT(std::hypot(o.position.x, o.position.z), 0.05f); }},
        {"lands from 20 units up without falling through the road",
         true,
         20.0f,
         {{300, 0, 0, 0}},
         [](const Outcome& o) {
             EXPECT_NEAR(o.position.y, 0.6f, 0.1f);
             EXPECT_LT(std::abs(o.speed), 0.1f);
         }},
        {"stays on its wheels at full lock from top speed",
         true,
         0.75f,
         {{600, 1, 0, 0}, {200, 1, 1, 0}, {200, 1, -1, 1}},
         [](const Outcome&) {}},
        {"holds its top speed through a long bend",
         true,
         0.75f,
         {{600, 1, 0, 0}, {300, 1, 0.3f, 0}},
         [](const Outcome& o) {
             // The lower limit catches a bend that scrubs off the speed, the upper one a car that
             // gains more than its top speed while turning.
             EXPECT_GT(o.speed, 15.0f);
             EXPECT_LT(o.speed, 25.5f);
         }},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // The height is set after Reset and before the first step, so the whole fall belongs to
        // the case.
        Car().SetPosition(Vec3(0, c.startHeight, 0));
        controller->canControl = c.control;
        Outcome o{};
        o.finite = true;
        // Higher than any car here gets, so the first step's height replaces it.
        o.lowest = 1e9f;
        for (const Phase& p : c.phases) {
            controller->SetThrottle(p.throttle);
            controller->SetSteering(p.steering);
            controller->SetBrake(p.brake);
            for (int i = 0; i < p.steps; ++i) {
                // Single steps, so that a brief dip through the road or a passing NaN is caught
                // even if the car recovers before the phase ends.
                Steps(1);
                const Vec3 at = Car().Position();
                o.finite = o.finite && Finite(at) && std::isfinite(controller->EngineRpm());
                o.lowest = std::min(o.lowest, at.y);
            }
        }
        o.position = Car().Position();
        o.forward = Car().Forward();
        o.up = Car().Up();
        o.speed = controller->ForwardSpeed();
        EXPECT_TRUE(o.finite);
        // An up vector with y of 0.95 leans about 18 degrees. This and the two checks beside it
        // are the whole test for the full-lock case, whose own check is empty.
        EXPECT_GT(o.up.y, 0.95f) << "the car tipped over";
        EXPECT_GT(o.lowest, -0.1f) << "the chassis went through the road";
        c.check(o);
    }
}

// Parked, the car comes to rest on its springs and sleeps with its body where it stands; a
// driver taking control wakes it and it drives off.
TEST_F(DriveTest, AParkedCarSleepsOnItsSpringsAndADriverWakesIt) {
    controller->canControl = false;
    auto* body = Car().GetComponent<engine::RigidBody>();
    // Long enough to settle on the springs and then lie still until the body falls asleep.
    Steps(300);
    ASSERT_TRUE(body->IsSleeping());
    const Vec3 parked = Car().Position();
    EXPECT_NEAR(parked.y, 0.6f, 0.1f);
    Steps(50);
    // Compared exactly: a sleeping body is not moved at all, so even a tiny drift would mean the
    // suspension still pushes it.
    EXPECT_EQ(Car().Position(), parked);
    // Only the controller is touched from here on; the body is never woken by the test itself, so
    // the waking has to come from the controller.
    controller->canControl = true;
    controller->SetThrottle(1.0f);
    Steps(100);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_GT(Car().Position().z, parked.z + 3.0f);
}

TEST_F(DriveTest, DrivesOnAMeshRoadAndUpARamp) {
    // The box road gives way to a triangle-mesh road a little higher, then a ramp rises ahead.
    Build([&](engine::Runtime& rt) {
        // With the box road off, nothing but the triangle mesh can hold the car up.
        Rt().FindPath("Road")->SetActive(false);
        engine::SceneObject& road = rt.CreateObject("MeshRoad");
        road.SetPosition(Vec3(0, 0.1f, 0));
        road.AddComponent<engine::MeshCollider>().SetMesh(engine::Mesh::Plane(40, 400, 8));
        engine::SceneObject& ramp = rt.CreateObject("Ramp");
        ramp.SetPosition(Vec3(0, 0.1f, 40));
        ramp.SetEulerAngles(Vec3(-8, 0, 0));  // rising towards +z
        // The ramp is 40 long and centred at z = 40, so its lower half lies under the road and its
        // top comes out near z = 39. It climbs about 20 * sin(8 degrees) = 2.8 from its centre to
        // its far end near z = 60.
        ramp.AddComponent<engine::BoxCollider>().SetSize(Vec3(20, 0.2f, 40));
    });
    controller->canControl = true;
    Steps(60);
    // The resting height of 0.6 plus the 0.1 by which the mesh road is raised.
    EXPECT_NEAR(Car().Position().y, 0.7f, 0.1f) << "standing on the mesh road";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(controller->WheelOnGround(i)) << i;
    controller->SetThrottle(1.0f);
    float highest = 0.0f;
    for (int i = 0; i < 250; ++i) {
        Steps(1);
        // The peak is kept because the car may have run off the far end of the ramp and dropped
        // again by the last step.
        highest = std::max(highest, Car().Position().y);
    }
    EXPECT_GT(Car().Position().z, 40.0f);
    EXPECT_GT(highest, 2.5f) << "the car climbed the ramp";
    EXPECT_GT(Car().Up().y, 0.9f);
}

TEST_F(DriveTest, TheSameDriveTwiceEndsInTheSamePlace) {
    // Returns the end state of one fixed drive: full throttle for 200 steps, coasting for 50,
    // braking for 50, while the steering sways from side to side about every 126 steps. All inputs
    // come from the step number, so two runs get identical ones.
    auto drive = [&] {
        Reset();
        controller->canControl = true;
        for (int i = 0; i < 300; ++i) {
            controller->SetThrottle(i < 200 ? 1.0f : 0.0f);
            controller->SetSteering(std::sin(static_cast<float>(i) * 0.05f));
            controller->SetBrake(i >= 250 ? 1.0f : 0.0f);
            Steps(1);
        }
        // The first wheel's local rotation is included because steering and rolling could differ
        // while the chassis still agrees.
        return std::make_tuple(Car().Position(), Car().Rotation(), controller->EngineRpm(),
                               Car().Child(0).LocalRotation());
    };
    const auto first = drive();
    const auto second = drive();
    // Exact comparison, without a tolerance: a small difference would grow over a longer drive.
    EXPECT_EQ(std::get<0>(first), std::get<0>(second));
    EXPECT_EQ(std::get<1>(first), std::get<1>(second));
    EXPECT_EQ(std::get<2>(first), std::get<2>(second));
    EXPECT_EQ(std::get<3>(first), std::get<3>(second));
    // Two cars that never left the start would also agree, so the distance is checked as well.
    EXPECT_GT(glm::length(std::get<0>(first)), 20.0f) << "it did drive somewhere";
}

TEST_F(DriveTest, EngineSpeedFollowsTheWheelsThroughTheGears) {
    controller->canControl = true;
    Steps(50);
    // Standing in gear, the engine turns at its idle speed and not at zero.
    EXPECT_NEAR(controller->EngineRpm(), controller->idleRpm, 20.0f);
    EXPECT_EQ(controller->Gear(), 1);

    controller->SetThrottle(1.0f);
    float last = controller->EngineRpm();
    int highestGear = 1;
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        const float rpm = controller->EngineRpm();
        const int gear = controller->Gear();
        // These stop the test at once, since the comparisons with the previous step mean little
        // once the engine speed has left its range.
        ASSERT_GE(rpm, controller->idleRpm);
        ASSERT_LE(rpm, controller->maxRpm);
        // Within a gear the engine speeds up with the car.
        if (gear == highestGear) {
            // A slack of 5 rpm lets the engine speed waver slightly between steps without hiding a
            // real drop.
            EXPECT_GE(rpm, last - 5.0f) << "step " << i;
        }
        // On the step of an upshift the same road speed goes through a taller gear, so the engine
        // speed must fall. Raising highestGear here makes the next steps compare within the new
        // gear.
        if (gear > highestGear) {
            EXPECT_LT(rpm, last) << "an upshift drops the engine speed";
            highestGear = gear;
        }
        // Once rolling, the engine turns as the wheels do through the gear.
        const float speed = controller->ForwardSpeed();
        if (speed > 2.0f) {
            // Speed over the wheel radius of 0.35 gives radians per second, and 60 / 6.2831853
            // turns that into revolutions per minute. At a speed of 7 the wheels make 20 rad/s,
            // about 191 rpm, which the gear and the final drive multiply before idle is added.
            // Gears count from 1, the ratios from 0.
            const float expected = controller->idleRpm + speed / 0.35f * 60.0f / 6.2831853f *
                                                             controller->gearRatios[gear - 1] *
                                                             controller->finalDrive;
            // The expectation is capped at maxRpm as the engine is, while the tolerance stays a
            // tenth of the uncapped value.
            EXPECT_NEAR(rpm, std::min(expected, controller->maxRpm), 0.1f * expected)
                << "step " << i;
        }
        last = rpm;
    }
    // Reaching third gear proves that the upshift check above ran at least twice or over a jump.
    EXPECT_GE(highestGear, 3);
}

TEST_F(DriveTest, HeldDrivingButtonsFeedTheInputs) {
    controller->canControl = true;
    // A set of buttons held at the same time and the inputs the controller must show for it. A
    // button can be held in two ways, and the fourth and fifth rows mix them.
    struct Case {
        const char* name;
        std::vector<Kind> flagged;  // held by their flag
        std::vector<Kind> pressed;  // held by the pointer
        float steering, throttle, brake;
    };
    const std::vector<Case> cases = {
        {"accelerate by its flag", {Kind::Accelerate}, {}, 0, 1, 0},
        {"steer left by its flag", {Kind::SteerLeft}, {}, -1, 0, 0},
        {"steer right pressed", {}, {Kind::SteerRight}, 1, 0, 0},
        {"brake pressed while steering left", {Kind::SteerLeft}, {Kind::Brake}, -1, 0, 1},
        {"both ways at once cancel", {Kind::SteerLeft}, {Kind::SteerRight}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Kind k : c.flagged) Button(k).isHeld = true;
        for (Kind k : c.pressed) {
            // A press only lands on a button whose image is on; without it the result is Inactive,
            // as tested further down.
            Button(k).SetImageEnabled(true);
            const std::string path = Button(k).Owner().Path();
            ASSERT_EQ(engine::UiEvents::Press(Rt(), path, true), engine::UiResult::Done);
        }
        // A few steps let the held state pass from the button through its virtual button to the
        // controller.
        Steps(3);
        EXPECT_FLOAT_EQ(controller->Steering(), c.steering);
        EXPECT_FLOAT_EQ(controller->Throttle(), c.throttle);
        EXPECT_FLOAT_EQ(controller->Brake(), c.brake);
        for (Kind k : c.flagged) EXPECT_TRUE(Button(k).Held());

        // Both ways of holding are undone before the next case, because the scene is not reset and
        // a button left held would add to the next row's inputs.
        for (Kind k : c.flagged) Button(k).isHeld = false;
        for (Kind k : c.pressed) engine::UiEvents::Press(Rt(), Button(k).Owner().Path(), false);
        Steps(3);
        EXPECT_FLOAT_EQ(controller->Steering(), 0.0f);
        EXPECT_FLOAT_EQ(controller->Throttle(), 0.0f);
        EXPECT_FLOAT_EQ(controller->Brake(), 0.0f);
    }

    // An input set by code stands until a button changes.
    controller->SetSteering(1.0f);
    // No button changes during these steps, so the released steering buttons must not write zero
    // over the value set by code.
    Steps(5);
    EXPECT_FLOAT_EQ(controller->Steering(), 1.0f);
    Button(Kind::SteerLeft).isHeld = true;
    Steps(3);
    // Full right from code becomes full left: the button replaces the value and is not added to
    // it, which would give 0.
    EXPECT_FLOAT_EQ(controller->Steering(), -1.0f);

    // A button without its image takes no touches; its flag still holds it.
    const std::string go = Button(Kind::Accelerate).Owner().Path();
    Button(Kind::Accelerate).SetImageEnabled(false);
    EXPECT_EQ(engine::UiEvents::Press(Rt(), go, true), engine::UiResult::Inactive);
    Button(Kind::Accelerate).SetImageEnabled(true);
    EXPECT_EQ(engine::UiEvents::Press(Rt(), go, true), engine::UiResult::Done);

    // A search that finds no such button under the given object throws and does not return a null.
    EXPECT_THROW(vehicle::DrivingButton::Find(Car(), Kind::Brake), engine::ContentError);
}

// However a held driving button goes out of play (its object or the whole controls hidden,
// the component disabled or destroyed), its virtual button is let go with it, so the car does
// not drive on by itself; whether its held flag or the pointer held it.
TEST_F(DriveTest, ADisabledDrivingButtonLetsItsVirtualButtonGo) {
    // One way to take a button out of play, with its reverse where there is one. Both functions
    // get the button itself and reach its object or parent from there.
    struct Way {
        const char* name;
        std::function<void(vehicle::DrivingButton&)> disable;
        std::function<void(vehicle::DrivingButton&)> enable;  // null: gone for good
    };
    const Way ways[] = {
        {"its object hidden", [](auto& b) { b.Owner().SetActive(false); },
         [](auto& b) { b.Owner().SetActive(true); }},
        {"the controls hidden", [](auto& b) { b.Owner().Parent()->SetActive(false); },
         [](auto& b) { b.Owner().Parent()->SetActive(true); }},
        {"the component disabled", [](auto& b) { b.SetEnabled(false); },
         [](auto& b) { b.SetEnabled(true); }},
        {"the object destroyed", [](auto& b) { engine::Component::Destroy(b.Owner()); }, nullptr},
    };
    for (const bool byFlag : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message()
                         << (byFlag ? "held by its flag, " : "held by the pointer, ") << way.name);
            // A fresh scene for each way, since the last one destroys the button and the pointer's
            // press must not outlive its case.
            Reset();
            controller->canControl = true;
            // Fetched after Reset, as a reference into the earlier scene would no longer be valid.
            vehicle::DrivingButton& go = Button(Kind::Accelerate);
            go.SetImageEnabled(true);
            const std::string path = go.Owner().Path();
            if (byFlag) {
                go.isHeld = true;
            } else {
                ASSERT_EQ(engine::UiEvents::Press(Rt(), path, true), engine::UiResult::Done);
            }
            Steps(3);
            // Shows that the button really was held, so the release below cannot pass by default.
            ASSERT_TRUE(Rt().Input().GetButton(vehicle::kAccelerateButton));
            ASSERT_FLOAT_EQ(controller->Throttle(), 1.0f);

            way.disable(go);
            Steps(3);
            EXPECT_FALSE(Rt().Input().GetButton(vehicle::kAccelerateButton));
            EXPECT_FLOAT_EQ(controller->Throttle(), 0.0f);
            // The destroyed button must not be touched again, so its case ends here.
            if (!way.enable) continue;

            // Back in play, the flag holds it again; a press that was let go does not.
            way.enable(go);
            Steps(3);
            // isHeld is plain state that survives being disabled, so it takes hold again by
            // itself. A pointer press is forgotten and needs a new press.
            EXPECT_EQ(Rt().Input().GetButton(vehicle::kAccelerateButton), byFlag);
            EXPECT_FLOAT_EQ(controller->Throttle(), byFlag ? 1.0f : 0.0f);
        }
    }
}

TEST_F(DriveTest, ControlIsSeenByTheWindowKeys) {
    // A car is not in control until canControl is set. Afterwards, disabling the component is
    // enough to end it, even with canControl still true.
    EXPECT_FALSE(vehicle::CarController::AnyInControl(Rt()));
    controller->canControl = true;
    EXPECT_TRUE(vehicle::CarController::AnyInControl(Rt()));
    controller->SetEnabled(false);
    EXPECT_FALSE(vehicle::CarController::AnyInControl(Rt()));
}

TEST_F(DriveTest, WheelsFollowTheSuspensionAndTheSteering) {
    controller->canControl = true;
    controller->SetSteering(1.0f);
    controller->SetThrottle(0.2f);
    Steps(60);
    const engine::SceneObject& car = Car();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const engine::SceneObject& wheel = car.Child(i);
        EXPECT_TRUE(controller->WheelOnGround(i));
        // The wheel stands on the road: its centre one radius above it.
        EXPECT_NEAR(wheel.Position().y, 0.35f, 0.06f);
        // Sideways a wheel stays at its connection point; the suspension moves it only along the
        // height.
        EXPECT_NEAR(wheel.LocalPosition().x, controller->wheels[i].connection.x, 1e-4f);
        EXPECT_LT(wheel.LocalPosition().y, -0.1f);
        // Front wheels point into the turn, rear ones straight on (seen from the chassis).
        const Vec3 heading = wheel.LocalRotation() * engine::kRight;
        // A turn by an angle a about +y takes right to (cos a, 0, -sin a), so the z is negated to
        // get a back, positive to the right. The factor turns radians into degrees.
        const float yaw = std::atan2(-heading.z, heading.x) * 57.29578f;
        if (i < 2) {
            EXPECT_NEAR(yaw, controller->maxSteerAngle, 1.0f);
        } else {
            EXPECT_NEAR(yaw, 0.0f, 1e-3f);
        }
    }
}

// A car model's own wheels become the car's: each wheel's radius is what its tyre reaches below
// its centre (however the model scales and turns it, however deep under the chassis it sits),
// its suspension hangs so that, standing, each wheel sits where the model drew it, on the road;
// and those same objects steer and turn as the car drives. A model wheel with no object or no
// tyre drawn is left out with a line.
TEST_F(DriveTest, TakesItsWheelsFromACarModel) {
    // A model to take the wheels from. Scale and body height vary separately from the chassis, so
    // a radius or position read in the wrong space gives a wrong number.
    struct Case {
        const char* name;
        float scale;       // of each model wheel
        float bodyHeight;  // of the model's body node under the chassis
        bool broken;       // a fifth model wheel without an object, a sixth drawing nothing
    };
    const Case cases[] = {
        {"as modelled", 1.0f, 0.0f, false},
        {"grown and deeper under the chassis", 1.25f, -0.1f, false},
        {"with two broken model wheels", 1.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        engine::SceneObject& car = Car();
        // The model: a body node, and under it four tyres, cylinders along y turned onto the
        // axle; its floor lies 0.6 below the chassis's origin.
        engine::SceneObject& body = Rt().CreateObject("Model", &car);
        body.SetLocalPosition(Vec3(0, c.bodyHeight, 0));
        const float radius = 0.3f * c.scale;
        std::vector<vehicle::ModelWheel> model;
        std::vector<Vec3> drawnAt;
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& wheel = Rt().CreateObject("Tyre" + std::to_string(i), &body);
            // The terms cancel so that every tyre's lowest point is 0.6 under the chassis. In the
            // grown case the radius is 0.375 and y is -0.6 + 0.1 + 0.375 = -0.125 in the body
            // node, which is -0.225 from the chassis, and 0.375 below that is -0.6.
            const Vec3 at(i % 2 == 0 ? -0.85f : 0.85f, -0.6f - c.bodyHeight + radius,
                          i < 2 ? 1.25f : -1.35f);
            wheel.SetLocalPosition(at);
            wheel.SetLocalEulerAngles({0, 0, 90});
            wheel.SetLocalScale(Vec3(c.scale));
            wheel.AddComponent<engine::MeshRenderer>().mesh =
                engine::Mesh::Cylinder(0.3f, 0.2f, 20);
            // The first two are steered front wheels, the last two powered rear ones; the fitted
            // wheels are checked for the same split.
            model.push_back({&wheel, i < 2, i >= 2});
            drawnAt.push_back(at);
        }
        if (c.broken) {
            // The broken entries go last, so indexes 0 to 3 mean the same tyres in the model, in
            // the fitted wheels and in the recorded positions.
            model.push_back({nullptr, false, false});
            model.push_back({&Rt().CreateObject("Nothing", &body), false, false});
        }
        const int errorsBefore = Errors();
        controller->FitWheelsTo(model);
        // One error line for each entry left out, and none for a sound model.
        EXPECT_EQ(Errors() - errorsBefore, c.broken ? 2 : 0);
        ASSERT_EQ(controller->wheels.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const vehicle::Wheel& w = controller->wheels[static_cast<std::size_t>(i)];
            EXPECT_EQ(w.visual.Get(), model[static_cast<std::size_t>(i)].visual);
            EXPECT_NEAR(w.radius, radius, 1e-4f);
            EXPECT_NEAR(w.connection.x, drawnAt[static_cast<std::size_t>(i)].x, 1e-4f);
            EXPECT_NEAR(w.connection.z, drawnAt[static_cast<std::size_t>(i)].z, 1e-4f);
            EXPECT_EQ(w.steered, i < 2);
            EXPECT_EQ(w.powered, i >= 2);
        }

        // Set down and left to stand, the wheels sit where the model drew them, on the road.
        controller->PlaceAt(Vec3(0, 0.6f, 0), engine::Quat(1, 0, 0, 0));
        Steps(150);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const engine::SceneObject& wheel = *model[static_cast<std::size_t>(i)].visual;
            EXPECT_TRUE(controller->WheelOnGround(i));
            // The local position is still measured under the body node, so this also shows that
            // fitting did not break the link between tyre and model.
            EXPECT_NEAR(glm::distance(wheel.LocalPosition(), drawnAt[static_cast<std::size_t>(i)]),
                        0.0f, 0.01f);
            EXPECT_NEAR(wheel.Position().y, radius, 0.01f);
        }
        EXPECT_NEAR(car.Position().y, 0.6f, 0.01f);

        // Driven into a left turn, the model's front tyres point into it and every tyre rolls.
        std::vector<engine::Quat> before;
        for (const auto& m : model) {
            if (m.visual != nullptr) before.push_back(m.visual->LocalRotation());
        }
        controller->canControl = true;
        controller->SetThrottle(0.3f);
        controller->SetSteering(-1.0f);
        Steps(40);
        EXPECT_GT(controller->ForwardSpeed(), 1.0f);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const engine::SceneObject& wheel = *model[static_cast<std::size_t>(i)].visual;
            // The tyre's axle, its own y, seen from the chassis and taken towards +x.
            Vec3 axle = glm::inverse(car.Rotation()) * wheel.Rotation() * engine::kUp;
            // The 90 degree turn about z lays the cylinder's +y towards -x. An axle has no front
            // or back, so it is flipped to make the yaw read near 0 and not near 180.
            if (axle.x < 0.0f) axle = -axle;
            const float yaw = std::atan2(-axle.z, axle.x) * 57.29578f;
            EXPECT_NEAR(yaw, i < 2 ? -controller->maxSteerAngle : 0.0f, 1.0f);
            // For unit quaternions the absolute dot product is the cosine of half the angle
            // between them, and the sign is dropped because q and -q are the same rotation. Below
            // 0.9999 means a turn of more than about 1.6 degrees.
            EXPECT_LT(
                std::abs(glm::dot(before[static_cast<std::size_t>(i)], wheel.LocalRotation())),
                0.9999f)
                << "the tyre rolls";
        }
    }
}

TEST_F(DriveTest, CarOnALifterRevsWithoutMoving) {
    auto* body = Car().GetComponent<engine::RigidBody>();
    // A kinematic body is not moved by forces, so the car hangs in the air with its controller
    // running.
    body->SetKinematic(true);
    Car().SetPosition(Vec3(0, 2.0f, 0));
    controller->canControl = true;
    controller->SetThrottle(1.0f);
    Steps(100);
    EXPECT_NEAR(Car().Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(Car().Position().z, 0.0f, 1e-5f);
    // With no road to load the wheels, the throttle must still take the engine well above idle.
    EXPECT_GT(controller->EngineRpm(), controller->idleRpm + 1000.0f);
    EXPECT_FALSE(controller->WheelOnGround(2));
    // Wheel 2 is a rear, driven one. Its rotation is taken right before a single step, since over
    // many steps it could come round to almost the same angle.
    const engine::Quat before = Car().Child(2).LocalRotation();
    Steps(1);
    EXPECT_GT(1.0f - std::abs(glm::dot(before, Car().Child(2).LocalRotation())), 1e-6f)
        << "the driven wheel spins";
}

// Runs a car up to speed, breaks one thing about it and drives on for 100 steps. Whatever is left
// must hold finite numbers, and the log must show exactly the expected errors.
TEST_F(DriveTest, StaysFiniteWhatEverHappensToItsParts) {
    struct Case {
        const char* name;
        std::function<void(CarScene&, vehicle::CarController&)> disrupt;
        const char* error = nullptr;  // the one error line it gives, if any
        bool drivesOn = false;        // still driving afterwards
    };
    const std::vector<Case> cases = {
        {"body switched off and on again",
         [](CarScene&, vehicle::CarController& c) {
             auto* body = c.Owner().GetComponent<engine::RigidBody>();
             body->SetEnabled(false);
             body->SetEnabled(true);
         },
         nullptr, true},
        {"a wheel that shows the car itself",
         [](CarScene&, vehicle::CarController& c) { c.wheels[0].visual = &c.Owner(); },
         "shows the car itself", true},
        {"seventeen wheels",
         [](CarScene&, vehicle::CarController& c) { c.wheels.resize(17, c.wheels[3]); },
         "more than 16 wheels"},
        {"body disabled mid-drive",
         [](CarScene&, vehicle::CarController& c) {
             c.Owner().GetComponent<engine::RigidBody>()->SetEnabled(false);
         }},
        {"body destroyed mid-drive",
         [](CarScene&, vehicle::CarController& c) {
             engine::Component::Destroy(*c.Owner().GetComponent<engine::RigidBody>());
         },
         "has no RigidBody: it cannot drive"},
        {"wheels removed and added",
         [](CarScene&, vehicle::CarController& c) {
             // Copied by value first, because removing and adding elements can move the list's
             // storage. The list ends one longer than it began, with two copies of the first wheel
             // at its end.
             const vehicle::Wheel w = c.wheels[0];
             c.wheels.pop_back();
             c.wheels.push_back(w);
             c.wheels.push_back(w);
         }},
        {"non-finite content and inputs",
         [](CarScene&, vehicle::CarController& c) {
             const float nan = std::nanf("");
             c.wheels[0].radius = nan;
             c.wheels[1].connection = Vec3(nan, 0, 0);
             c.suspensionStiffness = std::numeric_limits<float>::infinity();
             c.acceleration = nan;
             // With no ratios left, the engine speed has to come out finite without any gear to
             // look up.
             c.gearRatios.clear();
             c.SetThrottle(nan);
             c.SetSteering(std::numeric_limits<float>::infinity());
         }},
        {"controller switched off and on",
         [](CarScene&, vehicle::CarController& c) {
             c.SetEnabled(false);
             c.SetEnabled(true);
         }},
        {"car destroyed",
         [](CarScene&, vehicle::CarController& c) { engine::Component::Destroy(c.Owner()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        controller->canControl = true;
        controller->SetThrottle(1.0f);
        Steps(50);
        // Taken before the disruption, so that it can tell afterwards whether the controller still
        // exists; the raw pointer cannot.
        engine::Ref<vehicle::CarController> ref(controller);
        const int errorsBefore = Errors();
        const int matchingBefore = c.error != nullptr ? Errors(c.error) : 0;
        c.disrupt(*this, *controller);
        // Replaces the NaN throttle of the non-finite case, so each surviving car must report 1 at
        // the end. The infinite steering is left standing.
        controller->SetThrottle(1.0f);
        Steps(100);
        if (vehicle::CarController* live = ref.Get()) {
            EXPECT_TRUE(Finite(live->Owner().Position()));
            EXPECT_TRUE(std::isfinite(live->EngineRpm()));
            EXPECT_TRUE(std::isfinite(live->ForwardSpeed()));
            EXPECT_FLOAT_EQ(live->Throttle(), 1.0f);
            if (c.drivesOn) {
                EXPECT_GT(live->ForwardSpeed(), 3.0f);
            }
        }
        // Exactly one line over 100 steps: a lasting fault is reported once and not on every step.
        // The cases without an error text must stay silent.
        EXPECT_EQ(Errors() - errorsBefore, c.error != nullptr ? 1 : 0);
        if (c.error != nullptr) {
            EXPECT_EQ(Errors(c.error) - matchingBefore, 1);
        }
    }
}

TEST_F(DriveTest, EngineNoteFollowsTheEngineSpeedAndTheThrottle) {
    engine::SoundSource* source = nullptr;
    vehicle::EngineSound* sound = nullptr;
    // Both components are added while the scene is built, so the sound finds its source when it
    // starts.
    Build([&](engine::Runtime&) {
        source = &Car().AddComponent<engine::SoundSource>();
        sound = &Car().AddComponent<vehicle::EngineSound>();
    });
    ASSERT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    // Clip gives the same object on each call, so the source can be compared by pointer.
    EXPECT_EQ(source->clip.Get(), vehicle::EngineSound::Clip().get());

    struct Case {
        const char* name;
        bool control;
        float throttle;
        int steps;
        float pitchAtLeast, pitchAtMost, volume;
    };
    // The rows are one continuous drive. The first has the throttle open but no control and must
    // stay at the idle volume; the last lasts only 5 steps, so the engine is still fast while the
    // volume has already fallen back.
    const std::vector<Case> cases = {
        {"parked at idle", false, 1, 30, 0.6f, 0.7f, 0.35f},
        {"pulling away", true, 1, 50, 0.7f, 6.0f, 0.8f},
        {"revving up the gears", true, 1, 400, 3.0f, 6.0f, 0.8f},
        {"rolling with the throttle closed", true, 0, 5, 3.0f, 6.0f, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->canControl = c.control;
        controller->SetThrottle(c.throttle);
        Steps(c.steps);
        // The pitch is the engine speed in units of referenceRpm, so an engine turning at that
        // speed plays the clip as recorded.
        EXPECT_NEAR(source->pitch, controller->EngineRpm() / sound->referenceRpm, 0.01f);
        EXPECT_GE(source->pitch, c.pitchAtLeast);
        EXPECT_LE(source->pitch, c.pitchAtMost);
        EXPECT_NEAR(source->volume, c.volume, 1e-5f);
    }
    sound->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());

    // The loop joins without a click: its ends meet as neighbouring samples do.
    const std::vector<float>& s = vehicle::EngineSound::Clip()->samples;
    ASSERT_EQ(s.size(), 22050u);
    // The biggest jump between two neighbours inside the clip is the measure for the seam, which
    // avoids a fixed limit tied to its loudness.
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    // When the clip loops, its first sample follows its last, so that jump may be no larger than
    // those the ear already hears within it.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

}  // namespace
}  // namespace vehicle_test
