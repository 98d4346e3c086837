#include "game/machines/CraneControls.h"

#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"
#include "tests/game/machines/MachinesTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using machines_test::SameAngle;
using machines_test::SameRotation;

constexpr float kFrame = 1.0f / 60.0f;

game::CraneControls::RoboticArm Joint(std::string name, engine::SceneObject* node, std::string axis,
                                      game::CraneControls::Boundry limit = {}) {
    game::CraneControls::RoboticArm joint;
    joint.armName = std::move(name);
    joint.armTransform = node;
    joint.armMovementAxisName = std::move(axis);
    joint.boundryLimit = limit;
    return joint;
}

// A component with nothing of its own, to run routines on as a caller would.
class RoutineHost : public engine::Component {};

// An arm of four nested joints on "Arm", its motor on the same object, one stick axis per
// joint. The first joint starts tilted so that its rotation on create is not the identity.
class CraneControlsTest : public testing_support::SceneFixture {
protected:
    CraneControlsTest() {
        Build([&](engine::Runtime& rt) {
            root = &rt.CreateObject("Arm");
            base = &rt.CreateObject("Base", root);
            first = &rt.CreateObject("First", base);
            second = &rt.CreateObject("Second", first);
            third = &rt.CreateObject("Third", second);
            first->SetLocalEulerAngles({0.0f, 0.0f, 20.0f});

            motor = &root->AddComponent<engine::SoundSource>();
            motor->clip = engine::AudioClip::Silent("motor", 2.0f);

            arm = &root->AddComponent<game::CraneControls>();
            arm->armBase = Joint("base", base, "Base");
            arm->firstArm = Joint("first", first, "First", {.maxAngel = 60.0f, .minAngel = -30.0f});
            arm->secondArm =
                Joint("second", second, "Second", {.maxAngel = 45.0f, .minAngel = -45.0f});
            arm->thirdArm = Joint("third", third, "Third");
            arm->audioSource = motor;

            host = &rt.CreateObject("Controller").AddComponent<RoutineHost>();
        });
    }

    void Sticks(float b, float f, float s, float t) {
        Rt().Input().SetAxis("Base", b);
        Rt().Input().SetAxis("First", f);
        Rt().Input().SetAxis("Second", s);
        Rt().Input().SetAxis("Third", t);
    }

    struct Pose {
        engine::Quat base, first, second, third;
    };
    Pose LocalPose() const {
        return {base->LocalRotation(), first->LocalRotation(), second->LocalRotation(),
                third->LocalRotation()};
    }

    engine::SceneObject* root = nullptr;
    engine::SceneObject* base = nullptr;
    engine::SceneObject* first = nullptr;
    engine::SceneObject* second = nullptr;
    engine::SceneObject* third = nullptr;
    engine::SoundSource* motor = nullptr;
    game::CraneControls* arm = nullptr;
    RoutineHost* host = nullptr;
};

TEST_F(CraneControlsTest, ClampAngleReadsTheSignedAngleNearestTheRange) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {350.0f, -30.0f, 60.0f, -10.0f},  // reads as -10, inside a range across zero
        {200.0f, -30.0f, 60.0f, -30.0f},  // -160: nearer the lower limit
        {170.0f, -30.0f, 60.0f, 60.0f},   // -190: nearer the upper limit
        {45.0f, -30.0f, 60.0f, 45.0f},
        {5.0f, 10.0f, 80.0f, 10.0f},
        {195.0f, -30.0f, 60.0f, 60.0f},  // 135 degrees from either limit: a tie gives max
        // The signed reading nearest the range counts, whatever the sign of the limits.
        {350.0f, 0.0f, 90.0f, 0.0f},   // -10: the near limit, not the far one
        {280.0f, 0.0f, 90.0f, 0.0f},   // -80
        {100.0f, 0.0f, 90.0f, 90.0f},  // 100
        {10.0f, 0.0f, 90.0f, 10.0f},
        {0.0f, 0.0f, 90.0f, 0.0f},
        {300.0f, -80.0f, -10.0f, -60.0f},  // -60, inside a range below zero
        {350.0f, -60.0f, -10.0f, -10.0f},
        {180.0f, -60.0f, -10.0f, -60.0f},
        {400.0f, 10.0f, 80.0f, 40.0f},  // a full turn more reads the same
        {-10.0f, -30.0f, 60.0f, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")");
        EXPECT_FLOAT_EQ(arm->ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

TEST_F(CraneControlsTest, AJointMovesOnlyWhenItsStickIsPastThreeTenths) {
    struct Case {
        float value;
        bool moves;
    };
    const Case cases[] = {{0.3f, false}, {-0.3f, false}, {0.2f, false},
                          {0.31f, true}, {-0.31f, true}, {1.0f, true}};
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.value);
        const Pose before = LocalPose();
        Sticks(c.value, c.value, c.value, c.value);
        Frames(1, 0.25f);  // a long frame, so that a turn just past the threshold shows
        const Pose after = LocalPose();
        EXPECT_EQ(!SameRotation(after.base, before.base), c.moves);
        EXPECT_EQ(!SameRotation(after.first, before.first), c.moves);
        EXPECT_EQ(!SameRotation(after.second, before.second), c.moves);
        EXPECT_EQ(!SameRotation(after.third, before.third), c.moves);
    }
}

TEST_F(CraneControlsTest, JointsTurnAtRotateSpeedTimesStickTimesFrameTime) {
    arm->rotateSpeed = 40.0f;
    Sticks(1.0f, 0.5f, -0.5f, -1.0f);
    Frames(30, kFrame);  // half a second
    // The base and the wrist turn about their up axes, the arm joints the other way round
    // their forward axes.
    EXPECT_TRUE(SameAngle(base->LocalEulerAngles().y, 20.0f));
    EXPECT_TRUE(SameAngle(first->LocalEulerAngles().z, 20.0f - 10.0f));
    EXPECT_TRUE(SameAngle(second->LocalEulerAngles().z, 10.0f));
    EXPECT_TRUE(SameAngle(third->LocalEulerAngles().y, -20.0f));
    EXPECT_EQ(arm->firstArm.armMovemntInputValue, 0.5f);
    EXPECT_EQ(arm->thirdArm.armMovemntInputValue, -1.0f);
}

TEST_F(CraneControlsTest, TheArmJointsStopAtTheirLimitsInBothDirections) {
    struct Case {
        float min, max, start;
    };
    const Case cases[] = {
        {-30.0f, 60.0f, 20.0f},    // a range across zero
        {0.0f, 90.0f, 20.0f},      // lowered past 0 it stays at 0, not at the far limit
        {-80.0f, -10.0f, -45.0f},  // both limits below zero: the joint still moves
        {10.0f, 80.0f, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limits " << c.min << " to " << c.max);
        arm->firstArm.boundryLimit = {.maxAngel = c.max, .minAngel = c.min};
        first->SetLocalEulerAngles({0.0f, 0.0f, c.start});
        Sticks(0.0f, -1.0f, 0.0f, 0.0f);  // tilts the first joint up
        Frames(300, kFrame);
        EXPECT_TRUE(SameAngle(first->EulerAngles().z, c.max)) << first->EulerAngles().z;
        Sticks(0.0f, 1.0f, 0.0f, 0.0f);  // and down to the lower limit
        Frames(300, kFrame);
        EXPECT_TRUE(SameAngle(first->EulerAngles().z, c.min)) << first->EulerAngles().z;
    }
    arm->firstArm.boundryLimit = {.maxAngel = 60.0f, .minAngel = -30.0f};
    first->SetLocalEulerAngles({0.0f, 0.0f, 20.0f});

    // The second joint's limits hold on its own world angle, which includes the first's tilt.
    Sticks(0.0f, 0.0f, 1.0f, 0.0f);
    Frames(300, kFrame);
    EXPECT_TRUE(SameAngle(second->EulerAngles().z, -45.0f));
    Sticks(0.0f, 0.0f, -1.0f, 0.0f);
    Frames(300, kFrame);
    EXPECT_TRUE(SameAngle(second->EulerAngles().z, 45.0f));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CraneControlsTest, TheMotorStopsOnlyWhenAllFourSticksAreExactlyCentred) {
    Sticks(1.0f, 0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(motor->IsPlaying());

    Sticks(0.2f, 0.0f, 0.0f, 0.0f);  // resting off centre: nothing moves, nothing stops
    Frames(5);
    EXPECT_TRUE(motor->IsPlaying());
    Sticks(0.0f, 0.0f, 0.0f, -0.05f);
    Frames(5);
    EXPECT_TRUE(motor->IsPlaying());

    Sticks(0.0f, 0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_FALSE(motor->IsPlaying());
}

TEST_F(CraneControlsTest, AHeldStickLetsTheMotorClipRunInsteadOfRestartingIt) {
    Sticks(1.0f, 1.0f, 0.0f, 0.0f);  // two moving joints ask twice a frame
    Frames(30, kFrame);
    EXPECT_TRUE(motor->IsPlaying());
    EXPECT_GT(motor->PlaybackPosition(), 0.4f);
}

TEST_F(CraneControlsTest, WithoutControlTheSticksChangeNothingAndTheMotorIsLeftAlone) {
    Sticks(0.5f, 0.0f, 0.0f, 0.0f);
    Frames(1);
    arm->canControl = false;
    const Pose before = LocalPose();

    Sticks(1.0f, 1.0f, 1.0f, 1.0f);
    Frames(10);
    const Pose moved = LocalPose();
    EXPECT_TRUE(SameRotation(moved.base, before.base));
    EXPECT_TRUE(SameRotation(moved.first, before.first));
    EXPECT_TRUE(SameRotation(moved.second, before.second));
    EXPECT_TRUE(SameRotation(moved.third, before.third));
    EXPECT_EQ(arm->armBase.armMovemntInputValue, 0.5f);
    EXPECT_EQ(arm->firstArm.armMovemntInputValue, 0.0f);

    Sticks(0.0f, 0.0f, 0.0f, 0.0f);  // centred sticks would stop it under control
    Frames(2);
    EXPECT_TRUE(motor->IsPlaying());

    arm->canControl = true;
    Frames(1);
    EXPECT_FALSE(motor->IsPlaying());
}

TEST_F(CraneControlsTest, APausedGameHoldsTheArmStillButStillAsksForTheMotor) {
    Frames(1);
    Rt().SetTimeScale(0.0f);
    const Pose before = LocalPose();
    Sticks(1.0f, 1.0f, 1.0f, 1.0f);
    Frames(10);
    const Pose after = LocalPose();
    EXPECT_TRUE(SameRotation(after.base, before.base));
    EXPECT_TRUE(SameRotation(after.first, before.first));
    EXPECT_TRUE(SameRotation(after.second, before.second));
    EXPECT_TRUE(SameRotation(after.third, before.third));
    EXPECT_TRUE(motor->IsPlaying());
}

TEST_F(CraneControlsTest, ResetTransformRestoresOnlyTheFirstJoint) {
    const engine::Quat firstOnCreate = first->Rotation();
    EXPECT_TRUE(SameRotation(arm->rot, firstOnCreate));

    Sticks(1.0f, 1.0f, 1.0f, 1.0f);
    Frames(30);
    Sticks(0.0f, 0.0f, 0.0f, 0.0f);
    Frames(1);
    const Pose moved = LocalPose();
    arm->ResetTransform();

    EXPECT_TRUE(SameRotation(first->Rotation(), firstOnCreate));
    EXPECT_TRUE(SameRotation(base->LocalRotation(), moved.base));
    EXPECT_TRUE(SameRotation(second->LocalRotation(), moved.second));
    EXPECT_TRUE(SameRotation(third->LocalRotation(), moved.third));
}

TEST_F(CraneControlsTest, WorkDoneSwingsTheBaseAwayAfterOneSecondAndLeavesControlAlone) {
    Frames(1);
    const engine::Quat start = base->Rotation();
    host->StartRoutine(arm->RobotWorkDoneCoRoutine());

    Frames(54, kFrame);  // 0.9 s of game time
    EXPECT_TRUE(SameRotation(base->Rotation(), start));
    Frames(9, kFrame);  // the tween has begun: an ease-out is well on its way at once
    EXPECT_FALSE(SameRotation(base->Rotation(), start));

    Frames(120, kFrame);
    const engine::Vec3 euler = base->EulerAngles();
    EXPECT_TRUE(SameAngle(euler.x, 0.0f));
    EXPECT_TRUE(SameAngle(euler.y, -80.0f));
    EXPECT_TRUE(SameAngle(euler.z, 0.0f));
    EXPECT_TRUE(arm->canControl);
    EXPECT_EQ(Rt().RoutineCount(), 0u);
}

// The swing itself lasts 1 s: from its first step the base's turn follows the tween's default
// easing over one second, frame by frame, and stands at the target from then on.
TEST_F(CraneControlsTest, WorkDoneSwingTakesOneSecondEasingOut) {
    Frames(1);
    ASSERT_TRUE(SameAngle(base->EulerAngles().y, 0.0f));
    host->StartRoutine(arm->RobotWorkDoneCoRoutine());
    // The share of the 80 degree turn done so far.
    auto turned = [&] { return machines_test::AngleGap(base->EulerAngles().y, 0.0f) / 80.0f; };
    int waited = 0;
    while (turned() == 0.0f && waited < 120) {
        Frames(1, kFrame);
        ++waited;
    }
    EXPECT_NEAR(waited, 60, 1) << "the wait before the swing is 1 s";
    for (int step = 1; step <= 75; ++step) {
        const float elapsed = static_cast<float>(step) * kFrame;
        const float expected = elapsed >= 1.0f ? 1.0f : engine::TweenSystem::EaseOut(elapsed);
        EXPECT_NEAR(turned(), expected, 0.005f) << elapsed << " s into the swing";
        Frames(1, kFrame);
    }
    EXPECT_TRUE(SameAngle(base->EulerAngles().y, -80.0f));
}

TEST_F(CraneControlsTest, WorkDoneWaitsInGameTime) {
    host->StartRoutine(arm->RobotWorkDoneCoRoutine());
    Frames(1);
    const engine::Quat start = base->Rotation();
    Rt().SetTimeScale(0.0f);
    Frames(180, kFrame);
    EXPECT_TRUE(SameRotation(base->Rotation(), start));
    Rt().SetTimeScale(1.0f);
    Frames(180, kFrame);
    EXPECT_TRUE(SameAngle(base->EulerAngles().y, -80.0f));
}

TEST_F(CraneControlsTest, WorkDoneOnAnArmDestroyedDuringTheWaitIsAContentError) {
    host->StartRoutine(arm->RobotWorkDoneCoRoutine());
    Frames(1);
    engine::Component::Destroy(*root);
    Frames(90, kFrame);
    EXPECT_EQ(Errors("missing reference"), 1);
    EXPECT_EQ(Rt().RoutineCount(), 0u);
}

}  // namespace
