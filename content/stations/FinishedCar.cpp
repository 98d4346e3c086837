#include "content/stations/FinishedCar.h"

#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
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
                                         bool kinematic, bool bonnetOpen) {
    engine::SceneObject& chassis = rt.CreateObject("FinishedCar", parent);
    auto& body = chassis.AddComponent<engine::RigidBody>();
    body.SetMass(1200.0f);
    body.SetKinematic(kinematic);
    kit::Volume(chassis, {1.8f, 0.7f, 4.3f}, false, {0, 0.15f, 0});

    // The car as it left the line: the lofted car's look, its floor where the chassis's wheels
    // stand, every panel in `paint`, the engine under the bonnet (open when asked) and the interior
    // behind the glass. Its wheels are the chassis's own below.
    engine::SceneObject& lookRoot =
        kit::Node(rt, "Body", &chassis, {0, kAxleDrop - kWheelRadius, 0});
    const CarLook look = BuildCarLook(rt, lookRoot);
    for (engine::MeshRenderer* panel : look.panels) {
        std::vector<engine::AssetRef<engine::Material>> slots = panel->GetSharedMaterials();
        slots[0] = paint;
        panel->SetSharedMaterials(std::move(slots));
    }
    for (engine::MeshRenderer* door : {look.panels[10], look.panels[11]}) {
        door->SetSharedMaterials({paint, Trim(), paint});
    }
    for (engine::SceneObject* wheel : look.wheels) wheel->SetActive(false);
    if (bonnetOpen) {
        // Open about its back edge, under the windscreen.
        look.bonnet->SetLocalPosition(car::kBonnetAt + Vec3(0.0f, 0.46f, -0.19f));
        look.bonnet->SetLocalEulerAngles({-45.0f, 0, 0});
    }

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
        // The car's own wheel, grown to this chassis's tyre.
        engine::SceneObject& drawn = BuildCarWheel(rt, wheel, "Wheel", Vec3(0.0f));
        drawn.SetLocalScale(Vec3(kWheelRadius / car::kWheelRadius));
        drawn.Child(0).GetComponent<engine::MeshRenderer>()->SetSharedMaterials(
            {paint, Chrome(), Chrome()});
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
