#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/CarOriginalParts.h"
#include "game/assembly/Pickables.h"
#include "game/assembly/WeldingParts.h"

namespace game {

/// Sits on the car's object and runs the car's own part of the work on the welding and fitting
/// stations. For now it carries its editor content only: the part slots below it read
/// `partsEventName` from it, and the welding level takes its weld points.
class CarPartsController : public engine::Component {
public:
    /// The pickable parts of the fitting sequence, in order.
    std::vector<engine::Ref<Pickables>> carPartsPickAbles;
    /// The chassis weld points, in welding order.
    std::vector<engine::Ref<WeldingParts>> carChasisWeldingparts;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> carPartmoveToPoint;
    /// The event the part slots below raise when a part is fitted at the fitting station.
    std::string partsEventName;
    /// The parts of this car.
    CarOriginalParts carParts;
};

}  // namespace game
