#include "packages/vehicle/CarController.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "packages/vehicle/DrivingButton.h"

namespace vehicle {
namespace {

using engine::Quat;
using engine::Vec3;

constexpr std::size_t kMaxWheels = 16;
constexpr float kTwoPi = 6.28318531f;
constexpr float kDegrees = 0.0174532925f;
// A wheel off the ground spins up towards this rate at full throttle (radians per second).
constexpr float kFreeSpinRate = 90.0f;
// Held at a standstill for this long, the brake starts backing the car up.
constexpr float kReverseDelay = 0.4f;
constexpr float kStandstill = 0.5f;
// A parked car slower than this (metres per second), beside what its springs give back each
// step, for two seconds sleeps with its body.
constexpr float kParkedSpeed = 0.05f;
// The slowing of a rolling car with neither throttle nor brake (units per second squared).
constexpr float kRollingDeceleration = 0.6f;

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

// Content numbers are bounded here, so that no editor value can make the simulation blow up.
float Bounded(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
float Unit(float v, float lo = -1.0f) {
    return std::isfinite(v) ? std::clamp(v, lo, 1.0f) : 0.0f;
}
bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
bool Finite(const btTransform& t) {
    return Finite(t.getOrigin()) && Finite(t.getBasis()[0]) && Finite(t.getBasis()[1]) &&
           Finite(t.getBasis()[2]);
}

std::vector<CarController*>& LiveControllers() {
    static std::vector<CarController*> live;
    return live;
}

// The wheels' ground rays: they meet the solid colliders of the world and other bodies, never
// the car's own body, triggers, or the stand-ins that a body's colliders keep for trigger
// contacts and ray casts (those have no contact response).
struct GroundRays : btVehicleRaycaster {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& from, const btVector3& to, const btCollisionObject* own)
            : ClosestRayResultCallback(from, to), ownBody(own) {
            // The default sub-simplex cast misses or stops short by centimetres on large
            // boxes (a road); the GJK cast is exact.
            m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == ownBody) return false;
            return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
        }
        const btCollisionObject* ownBody;
    };

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        Callback callback(from, to, chassis);
        world->rayTest(from, to, callback);
        if (!callback.hasHit()) return nullptr;
        btVector3 normal = callback.m_hitNormalWorld;
        normal = normal.length2() > 1e-12f ? normal.normalized() : btVector3(0, 1, 0);
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = normal;
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btCollisionObject*>(callback.m_collisionObject);
    }

    btCollisionWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
};

}  // namespace

// The car's part of the simulation: an action of the physics world, so it runs inside each
// physics step, after the bodies have moved and before the step ends.
struct CarController::Sim : btActionInterface {
    struct WheelState {
        float spin = 0.0f;  // radians about the axle, in [0, 2 pi)
        float rate = 0.0f;  // radians per second
        float suspension = 0.0f;
        bool onGround = false;
        Quat rest{1, 0, 0, 0};  // the visual's rotation on the chassis when first seen
        engine::Handle restOf{};
        bool movable = true;  // false for the chassis itself or an object above it
    };

    explicit Sim(CarController& c) : owner(c) {}

    void updateAction(btCollisionWorld*, btScalar dt) override { owner.Step(dt); }
    void debugDraw(btIDebugDraw*) override {}

    CarController& owner;
    btDiscreteDynamicsWorld* world = nullptr;
    bool inWorld = false;
    engine::Ref<engine::RigidBody> body;
    btRigidBody* chassis = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    GroundRays rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelState> state;
    btTransform lastGood = btTransform::getIdentity();
    float steerAngle = 0.0f;  // radians, positive to the right
    float reverseHeld = 0.0f;
    bool reportedBadState = false;
    bool reportedWheels = false;
    bool reportedNoBody = false;
    bool checkedCollider = false;
};

CarController::CarController() = default;
CarController::~CarController() {
    // Normally the disable step has done this; a component freed without one must still leave
    // no dangling action in the world nor entry in the list of live cars. Objects go before the
    // runtime's systems, so the world is still there.
    std::erase(LiveControllers(), this);
    if (sim_ != nullptr && sim_->inWorld) sim_->world->removeAction(sim_.get());
}

void CarController::SetSteering(float value) {
    steering_ = Unit(value);
}
void CarController::SetThrottle(float value) {
    throttle_ = Unit(value);
}
void CarController::SetBrake(float value) {
    brake_ = Unit(value);
}

void CarController::PlaceAt(const engine::Vec3& position, const engine::Quat& rotation) {
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) &&
                        std::isfinite(position.z) && std::isfinite(rotation.w) &&
                        std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
                        std::isfinite(rotation.z);
    if (!finite) return;
    engine::SceneObject& chassis = Owner();
    // The physics world takes the object's new pose over as a jump at its next step.
    chassis.SetPosition(position);
    chassis.SetRotation(glm::normalize(rotation));
    if (auto* rb = chassis.GetComponent<engine::RigidBody>()) {
        rb->SetVelocity(Vec3(0.0f));
        rb->SetAngularVelocity(Vec3(0.0f));
    }
    forwardSpeed_ = 0.0f;
    if (sim_ == nullptr) return;
    Sim& s = *sim_;
    s.reverseHeld = 0.0f;
    s.steerAngle = 0.0f;
    for (Sim::WheelState& ws : s.state) {
        ws.rate = 0.0f;
        ws.suspension = Bounded(suspensionRestLength, 0.01f, 2.0f, 0.3f);
        ws.onGround = false;
    }
    if (s.vehicle != nullptr) s.vehicle->resetSuspension();
}

void CarController::FitWheelsTo(std::span<const ModelWheel> model) {
    engine::SceneObject& chassis = Owner();
    wheels.clear();
    for (std::size_t i = 0; i < model.size(); ++i) {
        engine::SceneObject* visual = model[i].visual;
        if (visual == nullptr) {
            engine::Log::Error("car \"" + chassis.Path() + "\": model wheel " + std::to_string(i) +
                               " has no object; it is left out");
            continue;
        }
        const Vec3 centre = chassis.InverseTransformPoint(visual->Position());
        // The lowest corner of the drawn meshes' boxes, in the chassis's space: where the tyre
        // meets the ground.
        float lowest = centre.y;
        for (const engine::MeshRenderer* r :
             visual->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const engine::Mesh* mesh = r->mesh.Get();
            if (mesh == nullptr || mesh->Vertices().empty()) continue;
            const engine::MeshBounds b = mesh->Bounds();
            const engine::SceneObject& o = r->Owner();
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner{(c & 1) != 0 ? b.max.x : b.min.x,
                                  (c & 2) != 0 ? b.max.y : b.min.y,
                                  (c & 4) != 0 ? b.max.z : b.min.z};
                lowest =
                    std::min(lowest, chassis.InverseTransformPoint(o.TransformPoint(corner)).y);
            }
        }
        const float radius = centre.y - lowest;
        if (!(radius >= 0.05f && radius <= 5.0f)) {
            engine::Log::Error("car \"" + chassis.Path() + "\": model wheel \"" + visual->Path() +
                               "\" draws no tyre of 0.05 to 5 units; it is left out");
            continue;
        }
        Wheel w;
        w.visual = visual;
        w.connection = centre;
        w.radius = radius;
        w.steered = model[i].steered;
        w.powered = model[i].powered;
        wheels.push_back(w);
    }
    if (wheels.empty()) return;
    // Each spring's sag under an even share of the weight: the rest length less this is the
    // suspension's length with the car standing. The springs scale with the chassis mass, so
    // the mass drops out.
    const float rest = Bounded(suspensionRestLength, 0.01f, 2.0f, 0.3f);
    const float stiffness = Bounded(suspensionStiffness, 0.1f, 1000.0f, 30.0f);
    const float gravity = glm::length(engine::PhysicsWorld::Of(GetRuntime()).Gravity());
    const float sag = std::min(std::isfinite(gravity) ? gravity : 0.0f, 1000.0f) /
                      (stiffness * static_cast<float>(wheels.size()));
    for (Wheel& w : wheels) w.connection.y += rest - sag;
}

bool CarController::WheelOnGround(int index) const {
    if (sim_ == nullptr || index < 0 || index >= static_cast<int>(sim_->state.size())) {
        return false;
    }
    return sim_->state[index].onGround;
}

engine::Vec3 CarController::Position() const {
    return Owner().Position();
}

engine::Vec3 CarController::Up() const {
    return Owner().Up();
}

bool CarController::AnyInControl(const engine::Runtime& rt) {
    for (const CarController* c : LiveControllers()) {
        if (c->canControl && &c->GetRuntime() == &rt) return true;
    }
    return false;
}

void CarController::OnEnable() {
    if (sim_ == nullptr) sim_ = std::make_unique<Sim>(*this);
    Sim& s = *sim_;
    if (!s.inWorld) {
        s.world = &engine::PhysicsWorld::Of(GetRuntime()).NativeWorld();
        s.world->addAction(&s);
        s.inWorld = true;
    }
    rpm_ = Bounded(idleRpm, 0.0f, 20000.0f, 800.0f);
    LiveControllers().push_back(this);
}

void CarController::OnDisable() {
    std::erase(LiveControllers(), this);
    if (sim_ != nullptr && sim_->inWorld) {
        sim_->world->removeAction(sim_.get());
        sim_->inWorld = false;
    }
}

void CarController::OnDestroy() {
    OnDisable();
}

void CarController::OnFixedUpdate() {
    Sim& s = *sim_;
    engine::RigidBody* rb = s.body.Get();
    if (rb == nullptr || &rb->Owner() != &Owner()) {
        rb = Owner().GetComponent<engine::RigidBody>();
        s.body = rb;
    }
    if (rb == nullptr && !s.reportedNoBody) {
        s.reportedNoBody = true;
        engine::Log::Error("car \"" + Owner().Path() + "\" has no RigidBody: it cannot drive");
    }
    if (!s.checkedCollider) {
        // Once: without a shape the body falls through the road.
        s.checkedCollider = true;
        if (Owner().GetComponentInChildren<engine::Collider>(true) == nullptr) {
            engine::Log::Error("car \"" + Owner().Path() +
                               "\" has no Collider: it falls through the road");
        }
    }
    btRigidBody* chassis = rb != nullptr && rb->IsActiveAndEnabled() ? rb->NativeBody() : nullptr;
    const std::size_t count = std::min(wheels.size(), kMaxWheels);
    if (wheels.size() > kMaxWheels && !s.reportedWheels) {
        s.reportedWheels = true;
        engine::Log::Error("car \"" + Owner().Path() +
                           "\" has more than 16 wheels; the rest are left out");
    }
    if (chassis != s.chassis ||
        (s.vehicle != nullptr && static_cast<std::size_t>(s.vehicle->getNumWheels()) != count)) {
        // A new body or another set of wheels: the car is put together again.
        s.vehicle.reset();
        s.chassis = chassis;
        s.state.assign(count, Sim::WheelState{});
        for (Sim::WheelState& ws : s.state) ws.suspension = suspensionRestLength;
        if (chassis != nullptr) {
            s.rays.world = s.world;
            s.rays.chassis = chassis;
            s.vehicle = std::make_unique<btRaycastVehicle>(s.tuning, chassis, &s.rays);
            s.vehicle->setCoordinateSystem(0, 1, 2);
            for (std::size_t i = 0; i < count; ++i) {
                const Wheel& w = wheels[i];
                s.vehicle->addWheel(ToBt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    suspensionRestLength, w.radius, s.tuning, w.steered);
            }
            s.lastGood = chassis->getWorldTransform();
        }
    }
}

void CarController::Step(float dt) {
    Sim& s = *sim_;
    if (s.vehicle == nullptr || !(dt > 0.0f)) return;
    // The body may have left the world since the last fixed update (disabled by a handler).
    const engine::RigidBody* rb = s.body.Get();
    if (rb == nullptr || !rb->IsActiveAndEnabled() || rb->NativeBody() != s.chassis ||
        !s.chassis->isInWorld()) {
        return;
    }
    btRigidBody& chassis = *s.chassis;
    btRaycastVehicle& v = *s.vehicle;
    const int count = v.getNumWheels();

    const float rest = Bounded(suspensionRestLength, 0.01f, 2.0f, 0.3f);
    const float travel = Bounded(suspensionTravel, 0.0f, 2.0f, 0.25f);
    const float mass = chassis.getInvMass() > 0.0f ? 1.0f / chassis.getInvMass() : 0.0f;
    const bool dynamic = mass > 0.0f && !rb->IsKinematic();
    // A parked car that has come to rest sleeps with its body and needs no wheels; a driver in
    // control keeps it awake. Standing on its springs, the chassis reads a step of gravity's
    // speed at the end of each step (the springs push back after the step has pulled), so the
    // car's threshold allows for it.
    if (dynamic && canControl) chassis.activate(true);
    if (dynamic && !chassis.isActive()) return;
    if (dynamic) {
        chassis.setSleepingThresholds(kParkedSpeed + s.world->getGravity().length() * dt,
                                      chassis.getAngularSleepingThreshold());
    }
    int powered = 0;
    for (int i = 0; i < count; ++i) {
        const Wheel& w = wheels[i];
        btWheelInfo& info = v.getWheelInfo(i);
        const Vec3 c = w.connection;
        info.m_chassisConnectionPointCS =
            std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) ? ToBt(c)
                                                                           : btVector3(0, 0, 0);
        info.m_wheelsRadius = Bounded(w.radius, 0.05f, 5.0f, 0.35f);
        info.m_suspensionRestLength1 = rest;
        info.m_maxSuspensionTravelCm = travel * 100.0f;
        info.m_suspensionStiffness = Bounded(suspensionStiffness, 0.1f, 1000.0f, 30.0f);
        info.m_wheelsDampingCompression = Bounded(suspensionCompression, 0.0f, 100.0f, 4.4f);
        info.m_wheelsDampingRelaxation = Bounded(suspensionRelaxation, 0.0f, 100.0f, 2.3f);
        info.m_frictionSlip = Bounded(frictionSlip, 0.0f, 100.0f, 2.5f);
        info.m_rollInfluence = Bounded(rollInfluence, 0.0f, 1.0f, 0.1f);
        // The springs scale with the chassis mass; the cap leaves room for hard landings.
        info.m_maxSuspensionForce = std::max(6000.0f, mass * 40.0f);
        info.m_bIsFrontWheel = w.steered;
        if (w.powered) ++powered;
    }

    const btTransform& pose = chassis.getWorldTransform();
    const btVector3 forward = pose.getBasis().getColumn(2);
    forwardSpeed_ = dynamic ? static_cast<float>(forward.dot(chassis.getLinearVelocity())) : 0.0f;

    // What the driver asks for; without control the car is parked.
    float steerTarget = 0.0f;
    float drive = 0.0f;
    float braking = 1.0f;
    if (canControl) {
        steerTarget = steering_ * Bounded(maxSteerAngle, 0.0f, 60.0f, 32.0f) * kDegrees;
        drive = throttle_;
        braking = std::max(brake_, 0.0f);
        if (braking > 0.0f && drive <= 0.0f && forwardSpeed_ < kStandstill) {
            s.reverseHeld += dt;
            if (s.reverseHeld >= kReverseDelay) {
                drive = -braking;
                braking = 0.0f;
            }
        } else {
            s.reverseHeld = 0.0f;
        }
    } else {
        s.reverseHeld = 0.0f;
    }
    const float steerStep = Bounded(steerSpeed, 0.0f, 100.0f, 4.0f) *
                            Bounded(maxSteerAngle, 0.0f, 60.0f, 32.0f) * kDegrees * dt;
    s.steerAngle += std::clamp(steerTarget - s.steerAngle, -steerStep, steerStep);

    const float top = Bounded(maxSpeed, 0.0f, 200.0f, 25.0f);
    const bool overTop =
        (drive > 0.0f && forwardSpeed_ >= top) || (drive < 0.0f && forwardSpeed_ <= -top / 3.0f);
    const float force = overTop || powered == 0
                            ? 0.0f
                            : drive * Bounded(acceleration, 0.0f, 100.0f, 6.0f) * mass /
                                  static_cast<float>(powered);
    // The brake is the most impulse each wheel's rolling friction may take in one step.
    const float deceleration = braking > 0.0f
                                   ? braking * Bounded(brakeDeceleration, 0.0f, 100.0f, 12.0f)
                               : drive == 0.0f ? kRollingDeceleration
                                               : 0.0f;
    const float brakeImpulse = deceleration * mass * dt / static_cast<float>(std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        const Wheel& w = wheels[i];
        v.setSteeringValue(w.steered ? s.steerAngle : 0.0f, i);
        v.applyEngineForce(w.powered ? force : 0.0f, i);
        v.setBrake(brakeImpulse, i);
    }

    if (dynamic) {
        v.updateVehicle(dt);
    } else {
        // A chassis held by its object (on a lifter) carries no load: wheels hang at rest.
        for (int i = 0; i < count; ++i) {
            v.getWheelInfo(i).m_raycastInfo.m_suspensionLength = rest;
            v.updateWheelTransform(i, false);
        }
    }

    // Wheel spin: rolling with the ground where they touch it, free otherwise.
    float drivenRate = 0.0f;
    int driven = 0;
    for (int i = 0; i < count; ++i) {
        const btWheelInfo& info = v.getWheelInfo(i);
        Sim::WheelState& ws = s.state[i];
        ws.onGround = dynamic && info.m_raycastInfo.m_isInContact;
        ws.suspension = std::isfinite(info.m_raycastInfo.m_suspensionLength)
                            ? static_cast<float>(info.m_raycastInfo.m_suspensionLength)
                            : rest;
        const float radius = static_cast<float>(info.m_wheelsRadius);
        if (ws.onGround) {
            const btVector3 at =
                info.m_raycastInfo.m_hardPointWS - chassis.getCenterOfMassPosition();
            const btVector3& n = info.m_raycastInfo.m_contactNormalWS;
            const btVector3 along = forward - n * forward.dot(n);
            ws.rate = static_cast<float>(along.dot(chassis.getVelocityInLocalPoint(at))) / radius;
        } else if (wheels[i].powered && drive != 0.0f) {
            ws.rate += (drive * kFreeSpinRate - ws.rate) * std::min(1.0f, dt * 3.0f);
        } else {
            ws.rate *= braking > 0.05f ? std::max(0.0f, 1.0f - dt * 8.0f) : 0.99f;
        }
        if (!std::isfinite(ws.rate)) ws.rate = 0.0f;
        ws.rate = std::clamp(ws.rate, -1000.0f, 1000.0f);
        ws.spin = std::fmod(ws.spin + ws.rate * dt, kTwoPi);
        if (ws.spin < 0.0f) ws.spin += kTwoPi;
        if (wheels[i].powered || powered == 0) {
            drivenRate += std::abs(ws.rate);
            ++driven;
        }
    }

    // Engine speed through an automatic gearbox.
    const float idle = Bounded(idleRpm, 0.0f, 20000.0f, 800.0f);
    const float limit = std::max(Bounded(maxRpm, 0.0f, 20000.0f, 6500.0f), idle + 1.0f);
    const float wheelRpm =
        driven > 0 ? drivenRate / static_cast<float>(driven) * 60.0f / kTwoPi : 0.0f;
    const int gears = static_cast<int>(std::min<std::size_t>(gearRatios.size(), 16));
    const float final = Bounded(finalDrive, 0.01f, 100.0f, 4.2f);
    auto ratioOf = [&](int gear) {
        if (gears == 0) return 1.0f;
        const int index = gear < 0 ? 0 : std::clamp(gear - 1, 0, gears - 1);
        return Bounded(gearRatios[index], 0.01f, 100.0f, 1.0f);
    };
    if (drive < 0.0f && forwardSpeed_ < kStandstill) {
        gear_ = -1;
    } else if (gear_ < 1) {
        gear_ = 1;
    }
    auto engineAt = [&](int gear) { return idle + wheelRpm * ratioOf(gear) * final; };
    if (gear_ > 0) {
        gear_ = std::min(gear_, std::max(gears, 1));
        const float upAt = idle + (limit - idle) * 0.85f;
        const float downAt = idle + (limit - idle) * 0.35f;
        if (gear_ < gears && engineAt(gear_) > upAt) {
            ++gear_;
        } else if (gear_ > 1 && engineAt(gear_) < downAt && engineAt(gear_ - 1) < upAt * 0.9f) {
            --gear_;
        }
    }
    rpm_ = std::clamp(engineAt(gear_), idle, limit);

    // Whatever went in, the car stays finite: a broken state falls back to the last good pose.
    if (dynamic) {
        if (Finite(chassis.getWorldTransform()) && Finite(chassis.getLinearVelocity()) &&
            Finite(chassis.getAngularVelocity())) {
            s.lastGood = chassis.getWorldTransform();
        } else {
            chassis.setWorldTransform(s.lastGood);
            chassis.setInterpolationWorldTransform(s.lastGood);
            chassis.setLinearVelocity(btVector3(0, 0, 0));
            chassis.setAngularVelocity(btVector3(0, 0, 0));
            v.resetSuspension();
            forwardSpeed_ = 0.0f;
            if (!s.reportedBadState) {
                s.reportedBadState = true;
                engine::Log::Error("car \"" + Owner().Path() +
                                   "\" reached a non-finite state and was put back");
            }
        }
    }
}

void CarController::OnUpdate() {
    FeedFromButtons();
    PlaceWheels();
}

void CarController::FeedFromButtons() {
    const engine::VirtualInput& input = GetRuntime().Input();
    const bool left = input.GetButton(kSteerLeftButton);
    const bool right = input.GetButton(kSteerRightButton);
    const bool brake = input.GetButton(kBrakeButton);
    const bool accelerate = input.GetButton(kAccelerateButton);
    const unsigned held =
        (left ? 1u : 0u) | (right ? 2u : 0u) | (brake ? 4u : 0u) | (accelerate ? 8u : 0u);
    if (held == lastButtons_) return;
    lastButtons_ = held;
    SetSteering((right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f));
    SetThrottle(accelerate ? 1.0f : 0.0f);
    SetBrake(brake ? 1.0f : 0.0f);
}

void CarController::PlaceWheels() {
    Sim& s = *sim_;
    if (s.vehicle == nullptr) return;
    const engine::SceneObject& chassis = Owner();
    const Quat chassisRotation = chassis.Rotation();
    const std::size_t count = std::min(s.state.size(), wheels.size());
    for (std::size_t i = 0; i < count; ++i) {
        engine::SceneObject* visual = wheels[i].visual.Get();
        if (visual == nullptr) continue;
        Sim::WheelState& ws = s.state[i];
        const bool child = visual->Parent() == &chassis;
        if (!(ws.restOf == visual->GetHandle())) {
            ws.rest = child ? visual->LocalRotation()
                            : glm::inverse(chassisRotation) * visual->Rotation();
            ws.restOf = visual->GetHandle();
            // Moving the chassis or an object above it as a wheel would drag the car along.
            ws.movable = true;
            for (const engine::SceneObject* o = &chassis; o != nullptr; o = o->Parent()) {
                if (o == visual) ws.movable = false;
            }
            if (!ws.movable) {
                engine::Log::Error("wheel " + std::to_string(i) + " of car \"" + chassis.Path() +
                                   "\" shows the car itself; it is left where it is");
            }
        }
        if (!ws.movable) continue;
        const Vec3 connection =
            FromBt(s.vehicle->getWheelInfo(static_cast<int>(i)).m_chassisConnectionPointCS);
        const Vec3 local = connection + Vec3(0, -ws.suspension, 0);
        const float steer = wheels[i].steered ? s.steerAngle : 0.0f;
        const Quat turn =
            glm::angleAxis(steer, engine::kUp) * glm::angleAxis(ws.spin, engine::kRight) * ws.rest;
        if (child) {
            visual->SetLocalPosition(local);
            visual->SetLocalRotation(turn);
        } else {
            visual->SetPosition(chassis.Position() + chassisRotation * local);
            visual->SetRotation(chassisRotation * turn);
        }
    }
}

}  // namespace vehicle
