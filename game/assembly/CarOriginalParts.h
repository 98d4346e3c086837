#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/CarStateScriptAble.h"

namespace game {

/// Every part of one car, edited inline on its CarPartsController.
struct CarOriginalParts {
    /// The body panels whose materials are swapped, in a fixed order: the paint and parts
    /// levels address entries 3, 4 and 6 to 12 by position.
    std::vector<engine::Ref<engine::MeshRenderer>> carMeshparts;
    /// Left door slot.
    engine::Ref<CarParts> leftDoor;
    /// Right door slot.
    engine::Ref<CarParts> rightDoor;
    /// Bonnet slot.
    engine::Ref<CarParts> bonat;
    /// Front bumper slot.
    engine::Ref<CarParts> frontBumber;
    /// Back bumper slot.
    engine::Ref<CarParts> backBumber;
    /// Windscreen slot.
    engine::Ref<CarParts> windScreen;
    /// The group of the chassis weld points.
    engine::Ref<engine::SceneObject> chasisWeldingParts;
    /// The engine; may be empty.
    engine::Ref<engine::SceneObject> engine;
    /// Front left tyre slot.
    engine::Ref<CarParts> frontleftTyre;
    /// Front right tyre slot.
    engine::Ref<CarParts> frontRightTyre;
    /// Back left tyre slot.
    engine::Ref<CarParts> backlefttyre;
    /// Back right tyre slot.
    engine::Ref<CarParts> backRightTyre;
    /// The interior.
    engine::Ref<engine::SceneObject> interior;
    /// Further fittings, shown together with the interior.
    engine::Ref<engine::SceneObject> mislinious;
    /// The state record of the level being played, taken by ActiveDeactiveParts.
    engine::AssetRef<CarStateScriptAble> carState;

    /// Gives every body panel the materials: a renderer with exactly two slots takes the whole
    /// array, any other only `mat[0]` in its first slot. `mat` must hold at least one.
    void ChangeMaterials(const std::vector<engine::AssetRef<engine::Material>>& mat);
    /// Puts the car into the state record of the level being played (the gameplay manager's
    /// level index must be set): materials, fitted groups, interior, weld points, engine. A
    /// flag that is false leaves its parts as the scene has them.
    void ActiveDeactiveParts();
};

}  // namespace game
