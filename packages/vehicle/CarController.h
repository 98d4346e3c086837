#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace vehicle {

/// One wheel of a car: where its suspension hangs on the chassis and the object that shows it.
struct Wheel {
    /// The object drawn as the wheel (optional). It is moved to the wheel's place each frame,
    /// turned by the steering and spun by the road; its rotation on the chassis when the car is
    /// built is kept as its rest pose, so a tyre can be modelled in any orientation.
    engine::Ref<engine::SceneObject> visual;
    /// Top of the suspension in the chassis object's space; the wheel centre hangs below it by
    /// the suspension length (the rest length when the spring carries nothing).
    engine::Vec3 connection{0, 0, 0};
    /// Wheel radius in units (0.05 to 5).
    float radius = 0.35f;
    /// Turned by the steering input.
    bool steered = false;
    /// Driven by the throttle.
    bool powered = false;
};

/// A wheel of a car model, as the model draws it standing on level ground: the object that shows
/// it (its origin the wheel's centre, its axle along the chassis's x) and what it does.
struct ModelWheel {
    engine::SceneObject* visual = nullptr;
    bool steered = false;
    bool powered = false;
};

/// A car on ray-cast wheels, on the rigid body of its own object (the chassis, which needs a
/// dynamic RigidBody and a collider). It runs in the physics world's fixed steps: each step
/// casts one ray per wheel down to the ground, pushes the chassis up with the springs and along
/// with the wheels' grip, engine and brakes. Inputs are set at any time and apply from the next
/// step, only while canControl is true; without control the car holds its brakes and centres
/// its steering. The on-screen driving buttons and the window's drive keys feed the inputs
/// (see DrivingButton). A kinematic chassis (a car on a lifter) keeps its wheels at rest and
/// spins them freely with the throttle.
class CarController : public engine::Component {
public:
    /// Made by the content builder with AddComponent; the simulation is set up when enabled.
    CarController();
    ~CarController() override;

    // Editor content.
    /// Whether the car answers to its inputs; set by the levels.
    bool canControl = false;
    /// The wheels; changes to their list are picked up at the next step.
    std::vector<Wheel> wheels;
    /// Sets `wheels` from a car model's own, so that the car driven is the car drawn: each wheel
    /// shown by its model's object, its radius the reach of the meshes drawn under that object
    /// below its centre, and its suspension hung so that under the car's weight on level ground
    /// (the physics world's gravity shared by the wheels) each wheel sits where the model has
    /// it. Call it once the chassis object's children stand as the model builds them. A wheel
    /// without a visual, or one that draws nothing, is left out with an error line.
    void FitWheelsTo(std::span<const ModelWheel> model);

    /// Steering angle of the steered wheels at full input, in degrees (0 to 60).
    float maxSteerAngle = 32.0f;
    /// How fast the wheels turn towards the steering input, in full turns per second.
    float steerSpeed = 4.0f;
    /// Acceleration at full throttle on level ground, in units per second squared.
    float acceleration = 6.0f;
    /// Deceleration at full brake, in units per second squared.
    float brakeDeceleration = 12.0f;
    /// Top speed forward in units per second; the engine stops pushing beyond it. Reverse
    /// reaches a third of it.
    float maxSpeed = 25.0f;
    /// Suspension length with no load, and how far it travels either way, in units.
    float suspensionRestLength = 0.3f;
    float suspensionTravel = 0.25f;
    /// Spring rate per unit of chassis mass, and the damping when compressing and relaxing.
    float suspensionStiffness = 30.0f;
    float suspensionCompression = 4.4f;
    float suspensionRelaxation = 2.3f;
    /// Grip of the tyres: how much of the load they turn into sideways and braking force.
    float frictionSlip = 2.5f;
    /// How much the side forces roll the chassis (0: none, 1: fully); low keeps it upright.
    float rollInfluence = 0.1f;
    /// Engine speed at idle and its limit, in revolutions per minute.
    float idleRpm = 800.0f;
    float maxRpm = 6500.0f;
    /// Forward gear ratios, first gear first, and the final drive; an automatic gearbox shifts
    /// up near the limit and down when the engine speed falls low.
    std::vector<float> gearRatios{3.6f, 2.2f, 1.5f, 1.1f};
    float finalDrive = 4.2f;

    // Inputs, each clamped into -1..1 (a non-finite value reads as 0).
    /// Steering: -1 full left, +1 full right.
    void SetSteering(float value);
    float Steering() const { return steering_; }
    /// Throttle: +1 full ahead, -1 full reverse.
    void SetThrottle(float value);
    float Throttle() const { return throttle_; }
    /// Brake: 0 to 1 (negative values brake nothing). Held at a standstill, the brake backs
    /// the car up after a moment, as a phone racer's brake pedal does.
    void SetBrake(float value);
    float Brake() const { return brake_; }

    /// Puts the car at a world pose at rest: no speed, no spin, wheels and suspension settled,
    /// as if it had just been set down there. The inputs stay as they are.
    void PlaceAt(const engine::Vec3& position, const engine::Quat& rotation);

    // Readouts, updated in each physics step.
    /// Engine speed in revolutions per minute: from the driven wheels' speed through the gear.
    float EngineRpm() const { return rpm_; }
    /// Gear in use: 1 and up forward, -1 reverse.
    int Gear() const { return gear_; }
    /// Speed along the car's forward direction, in units per second (negative backwards).
    float ForwardSpeed() const { return forwardSpeed_; }
    /// Whether wheel `index` touched the ground in the last step.
    bool WheelOnGround(int index) const;
    /// The chassis object's world position and up direction.
    engine::Vec3 Position() const;
    engine::Vec3 Up() const;

    /// Whether a car controller of `rt` is enabled with canControl set: the window then turns
    /// the arrow and WASD keys into the driving inputs.
    static bool AnyInControl(const engine::Runtime& rt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;

private:
    struct Sim;
    void Step(float dt);
    void FeedFromButtons();
    void PlaceWheels();

    std::unique_ptr<Sim> sim_;
    float steering_ = 0.0f;
    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float rpm_ = 0.0f;
    int gear_ = 1;
    float forwardSpeed_ = 0.0f;
    // What the driving buttons held when the inputs were last fed from them: a change feeds
    // them again, so inputs set by code stand until a button changes.
    unsigned lastButtons_ = 0;
};

}  // namespace vehicle
