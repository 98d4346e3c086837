#include "content/stations/FinishedCar.h"

#include "content/Assets.h"
#include "content/stations/StationKit.h"
#include "engine/physics/RigidBody.h"

namespace content {
namespace {

using engine::Vec3;
using engine::Vec4;

constexpr float kWheelRadius = 0.36f;
// Wheel centres: half the track, the axle height under the chassis origin, half the wheelbase.
constexpr float kHalfTrack = 0.82f;
constexpr float kAxleDrop = -0.25f;
constexpr float kHalfBase = 1.35f;

}  // namespace

vehicle::CarController& BuildFinishedCar(engine::Runtime& rt, engine::SceneObject* parent,
                                         const std::shared_ptr<engine::Material>& paint,
                                         bool kinematic) {
    const auto glass = Glass();
    const auto trim = Trim();
    const auto rubber = Rubber();
    const auto rim = Chrome();
    static const auto lamp = kit::Paint("head lamp", Vec4(1.0f, 0.95f, 0.75f, 1.0f));
    static const auto tail = kit::Paint("tail lamp", Vec4(0.85f, 0.08f, 0.05f, 1.0f));

    engine::SceneObject& chassis = rt.CreateObject("FinishedCar", parent);
    auto& body = chassis.AddComponent<engine::RigidBody>();
    body.SetMass(1200.0f);
    body.SetKinematic(kinematic);
    kit::Volume(chassis, {1.8f, 0.7f, 4.3f}, false, {0, 0.15f, 0});

    engine::SceneObject& look = kit::Node(rt, "Body", &chassis, Vec3(0.0f));
    kit::Box(rt, look, "Lower", {0, 0.1f, 0}, {1.8f, 0.5f, 4.2f}, paint);
    kit::Box(rt, look, "Bonnet", {0, 0.38f, 1.25f}, {1.7f, 0.12f, 1.5f}, paint, {-4, 0, 0});
    kit::Box(rt, look, "Boot", {0, 0.4f, -1.55f}, {1.7f, 0.12f, 0.9f}, paint);
    kit::Box(rt, look, "Cabin", {0, 0.75f, -0.25f}, {1.5f, 0.5f, 1.9f}, paint);
    kit::Box(rt, look, "Roof", {0, 1.02f, -0.3f}, {1.45f, 0.06f, 1.6f}, paint);
    kit::Box(rt, look, "Windscreen", {0, 0.75f, 0.78f}, {1.4f, 0.55f, 0.05f}, glass, {-35, 0, 0});
    kit::Box(rt, look, "RearWindow", {0, 0.75f, -1.27f}, {1.4f, 0.5f, 0.05f}, glass, {30, 0, 0});
    kit::Box(rt, look, "SideWindowL", {-0.76f, 0.78f, -0.25f}, {0.04f, 0.36f, 1.6f}, glass);
    kit::Box(rt, look, "SideWindowR", {0.76f, 0.78f, -0.25f}, {0.04f, 0.36f, 1.6f}, glass);
    kit::Box(rt, look, "FrontBumper", {0, -0.05f, 2.15f}, {1.85f, 0.25f, 0.15f}, trim);
    kit::Box(rt, look, "BackBumper", {0, -0.05f, -2.15f}, {1.85f, 0.25f, 0.15f}, trim);
    kit::Box(rt, look, "LampL", {-0.6f, 0.2f, 2.11f}, {0.35f, 0.12f, 0.04f}, lamp);
    kit::Box(rt, look, "LampR", {0.6f, 0.2f, 2.11f}, {0.35f, 0.12f, 0.04f}, lamp);
    kit::Box(rt, look, "TailL", {-0.6f, 0.22f, -2.11f}, {0.35f, 0.1f, 0.04f}, tail);
    kit::Box(rt, look, "TailR", {0.6f, 0.22f, -2.11f}, {0.35f, 0.1f, 0.04f}, tail);
    kit::Box(rt, look, "Exhaust", {0.5f, -0.22f, -2.2f}, {0.12f, 0.12f, 0.25f}, trim);

    auto& car = chassis.AddComponent<vehicle::CarController>();
    struct Place {
        const char* name;
        float x, z;
        bool front;
    };
    for (const Place& p : {Place{"WheelFL", -kHalfTrack, kHalfBase, true},
                           Place{"WheelFR", kHalfTrack, kHalfBase, true},
                           Place{"WheelBL", -kHalfTrack, -kHalfBase, false},
                           Place{"WheelBR", kHalfTrack, -kHalfBase, false}}) {
        engine::SceneObject& wheel = kit::Node(rt, p.name, &chassis, {p.x, kAxleDrop, p.z});
        kit::Cylinder(rt, wheel, "Tyre", Vec3(0.0f), kWheelRadius, 0.26f, rubber, {0, 0, 90});
        kit::Cylinder(rt, wheel, "Rim", Vec3(p.x < 0 ? -0.03f : 0.03f, 0, 0), 0.22f, 0.24f, rim,
                      {0, 0, 90});
        // A spoke, so that the wheel is seen to turn.
        kit::Box(rt, wheel, "Spoke", Vec3(p.x < 0 ? -0.14f : 0.14f, 0, 0), {0.02f, 0.36f, 0.06f},
                 trim);
        vehicle::Wheel w;
        w.visual = &wheel;
        w.connection = {p.x, kAxleDrop + car.suspensionRestLength, p.z};
        w.radius = kWheelRadius;
        w.steered = p.front;
        w.powered = !p.front;
        car.wheels.push_back(w);
    }
    return car;
}

}  // namespace content
