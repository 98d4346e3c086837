#include "content/stations/FinishedCar.h"

#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/stations/StationKit.h"
#include "engine/physics/RigidBody.h"

namespace content {
namespace {

using engine::Vec3;

// The car model's floor under the chassis object's origin: the chassis stands as high over the
// road as the model's wheels hold it.
constexpr float kFloorDrop = -0.53f;

}  // namespace

vehicle::CarController& BuildFinishedCar(engine::Runtime& rt, engine::SceneObject* parent,
                                         const std::shared_ptr<engine::Material>& paint,
                                         bool kinematic, bool bonnetOpen) {
    engine::SceneObject& chassis = rt.CreateObject("FinishedCar", parent);
    auto& body = chassis.AddComponent<engine::RigidBody>();
    body.SetMass(1200.0f);
    body.SetKinematic(kinematic);
    kit::Volume(chassis, {1.8f, 0.7f, 4.3f}, false, {0, 0.15f, 0});

    // The car as it left the line: the lofted car's look, every panel in `paint`, the engine
    // under the bonnet (open when asked) and the interior behind the glass. It runs on the
    // model's own wheels: their places, sizes and tyres are the car's wheels and suspension.
    engine::SceneObject& lookRoot = kit::Node(rt, "Body", &chassis, {0, kFloorDrop, 0});
    const CarLook look = BuildCarLook(rt, lookRoot);
    for (engine::MeshRenderer* panel : look.panels) {
        std::vector<engine::AssetRef<engine::Material>> slots = panel->GetSharedMaterials();
        slots[0] = paint;
        panel->SetSharedMaterials(std::move(slots));
    }
    for (engine::MeshRenderer* door : {look.panels[10], look.panels[11]}) {
        door->SetSharedMaterials({paint, Trim(), paint});
    }
    if (bonnetOpen) {
        // Open about its back edge, under the windscreen.
        look.bonnet->SetLocalPosition(car::kBonnetAt + Vec3(0.0f, 0.46f, -0.19f));
        look.bonnet->SetLocalEulerAngles({-45.0f, 0, 0});
    }

    auto& car = chassis.AddComponent<vehicle::CarController>();
    // Front left, back left, front right, back right: the front wheels steer, the back ones drive.
    const vehicle::ModelWheel wheels[] = {{look.wheels[0], true, false},
                                          {look.wheels[1], false, true},
                                          {look.wheels[2], true, false},
                                          {look.wheels[3], false, true}};
    car.FitWheelsTo(wheels);
    return car;
}

}  // namespace content
