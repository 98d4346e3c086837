#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// What a part slot and a weld point share: the marker showing where the part or the weld
/// goes, and the part's name.
class CarPartsScripts : public engine::Component {
public:
    /// Marker effect showing where the part or the weld goes.
    engine::Ref<engine::SceneObject> partIndicatorParticles;
    /// Name of the part; a slot accepts only a pickable part with the same name.
    std::string partName;
};

}  // namespace game
