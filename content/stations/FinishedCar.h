#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/Runtime.h"
#include "packages/vehicle/CarController.h"

namespace content {

/// The finished car as the last two stations show it, on the vehicle package's ray-cast wheels:
/// the lofted car's look in `paint` (its bonnet open on the engine when asked), driven on the
/// model's own four wheels (their places and tyres the vehicle's wheels, the front ones
/// steering, the back ones driving). The chassis object carries a rigid body (kinematic when asked:
/// a car standing on a lifter), a box collider and the car controller.
vehicle::CarController& BuildFinishedCar(engine::Runtime& rt, engine::SceneObject* parent,
                                         const std::shared_ptr<engine::Material>& paint,
                                         bool kinematic, bool bonnetOpen = false);

}  // namespace content
