#pragma once

#include <string>

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// A four-joint robot arm driven by named virtual-input axes: a base and a wrist that turn
/// about their up axes, and two arm joints that tilt about their forward axes within limits.
/// Only while `canControl` is true does the arm read its input; levels hand control between
/// machines by setting and clearing it.
class CraneControls : public engine::Component {
public:
    /// Limits of a tilting joint's world z angle, in degrees; a negative lower limit with a
    /// positive upper one is a range across zero.
    struct Boundry {
        /// Upper limit.
        float maxAngel = 0.0f;
        /// Lower limit.
        float minAngel = 0.0f;
    };

    /// One joint of the chain, edited inline on the arm.
    struct RoboticArm {
        /// Label for the editor only.
        std::string armName;
        /// The node this joint turns.
        engine::Ref<engine::SceneObject> armTransform;
        /// The virtual-input axis that drives the joint.
        std::string armMovementAxisName;
        /// The axis value read on the last controlled frame; kept while control is off.
        float armMovemntInputValue = 0.0f;
        /// Angle limits; read for `firstArm` and `secondArm` only.
        Boundry boundryLimit;
    };

    /// Base joint; turns about its local up axis without limit.
    RoboticArm armBase;
    /// First arm joint; tilts about its local forward axis within its limits.
    RoboticArm firstArm;
    /// Second arm joint; tilts about its local forward axis within its limits.
    RoboticArm secondArm;
    /// Wrist joint; turns about its local up axis without limit.
    RoboticArm thirdArm;
    /// Degrees per second at full stick deflection, shared by all four joints.
    float rotateSpeed = 30.0f;
    /// True: the arm follows its axes each frame. False: input is ignored and the motor sound
    /// is left as it is. Written by the levels and the car-parts controller.
    bool canControl = true;
    /// The motor sound, played while a joint moves.
    engine::Ref<engine::SoundSource> audioSource;
    /// World rotation of the first arm joint, taken on create; restored by ResetTransform.
    engine::Quat rot{1.0f, 0.0f, 0.0f, 0.0f};

    /// Puts the first arm joint back to its rotation on create; the other joints keep theirs.
    void ResetTransform();
    /// Clamps an angle (as reported, in [0, 360)) into [min, max]: the angle is read as its
    /// turn nearest the range (350 is -10), and one outside it goes to the nearer limit, a tie
    /// to max. Called by the joints' per-frame limit; public for the editor's checks.
    float ClampAngle(float angle, float min, float max) const;
    /// The work-done swing: 1 s of game time later the base turns to (0, -80, 0) over 1 s.
    /// Runs on whichever component the caller starts it; it leaves `canControl` alone.
    engine::Routine RobotWorkDoneCoRoutine();

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    static engine::Routine WorkDone(engine::Ref<CraneControls> arm);
    void RequestMotorSound();
    void MoveJoint(RoboticArm& joint, const engine::Vec3& axis, float sign, bool limited);
};

}  // namespace game
