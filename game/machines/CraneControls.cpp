#include "game/machines/CraneControls.h"

#include <cmath>

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"

namespace game {
namespace {

// Sticks rest a little off centre; only a deliberate push turns a joint.
constexpr float kDeadZone = 0.3f;

}  // namespace

void CraneControls::OnCreate() {
    // A base missing from the content would show only when its stick turns it, if ever (the
    // bot, and many players, reach the work with the other joints): it is said here, once.
    engine::ExpectSet(*this, "create", armBase.armTransform);
    rot = firstArm.armTransform->Rotation();
}

void CraneControls::OnUpdate() {
    if (!canControl) return;
    RoboticArm* const joints[] = {&armBase, &firstArm, &secondArm, &thirdArm};
    for (RoboticArm* joint : joints) {
        joint->armMovemntInputValue = engine::Input::GetAxis(joint->armMovementAxisName);
    }

    if (std::abs(armBase.armMovemntInputValue) > kDeadZone) {
        MoveJoint(armBase, engine::kUp, 1.0f, false);
    }
    if (std::abs(firstArm.armMovemntInputValue) > kDeadZone) {
        MoveJoint(firstArm, engine::kForward, -1.0f, true);
    }
    if (std::abs(secondArm.armMovemntInputValue) > kDeadZone) {
        MoveJoint(secondArm, engine::kForward, -1.0f, true);
    }
    if (std::abs(thirdArm.armMovemntInputValue) > kDeadZone) {
        MoveJoint(thirdArm, engine::kUp, 1.0f, false);
    }

    // A stick resting inside the dead zone but off centre keeps the motor humming; only sticks
    // that are all fully centred silence it.
    bool allCentred = true;
    for (const RoboticArm* joint : joints) allCentred &= joint->armMovemntInputValue == 0.0f;
    if (allCentred) audioSource->Stop();
}

void CraneControls::RequestMotorSound() {
    engine::SoundSource& source = *audioSource;
    // Play starts the clip over; asking every frame would hold the motor on its first few
    // milliseconds, so a clip already running is left to run.
    if (!source.IsPlaying()) source.Play();
}

void CraneControls::MoveJoint(RoboticArm& joint, const engine::Vec3& axis, float sign,
                              bool limited) {
    RequestMotorSound();
    engine::SceneObject& node = *joint.armTransform;
    // Scaled frame time: a paused game leaves the arm where it is.
    node.Rotate(axis, sign * rotateSpeed * joint.armMovemntInputValue * engine::Time::DeltaTime());
    if (!limited) return;
    engine::Vec3 euler = node.EulerAngles();
    euler.z = ClampAngle(euler.z, joint.boundryLimit.minAngel, joint.boundryLimit.maxAngel);
    node.SetEulerAngles(euler);
}

void CraneControls::ResetTransform() {
    firstArm.armTransform->SetRotation(rot);
}

float CraneControls::ClampAngle(float angle, float min, float max) const {
    // Limits entered upside down describe no range: clamp plainly, as far as that goes.
    if (!(min <= max) || !std::isfinite(angle)) {
        if (!(angle >= min)) return min;
        return angle > max ? max : angle;
    }
    // The reading that lies in [min, min + 360): 350 is -10 for a range from -30 or from 0,
    // 300 is -60 for a range from -80 to -10. Whatever the signs of the limits, the joint is
    // read as the signed angle nearest its range.
    float wrapped = std::fmod(angle - min, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    const float reading = min + wrapped;
    if (reading <= max) return reading;
    // Outside: the nearer limit, going either way round; a tie gives max.
    const float pastMax = reading - max;
    const float beforeMin = min + 360.0f - reading;
    return beforeMin < pastMax ? min : max;
}

engine::Routine CraneControls::RobotWorkDoneCoRoutine() {
    return WorkDone(this);
}

engine::Routine CraneControls::WorkDone(engine::Ref<CraneControls> arm) {
    // The routine belongs to the caller's component and may outlive this arm; the weak
    // reference turns a destroyed arm into a logged content error instead of a dangling one.
    co_await engine::Wait(1.0f);
    engine::Tween::RotateTo(*arm->armBase.armTransform, engine::Vec3(0.0f, -80.0f, 0.0f), 1.0f);
}

}  // namespace game
