#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace game {

/// Asset record, one per level: which parts the car already has when the level starts and
/// which materials the level applies. One flag stands for a whole group: `hasLeftDoor` for the
/// doors and the bonnet, `hasFrontDumber` for the bumpers and the windscreen, `hasBackLeftTyre`
/// for the four tyres. Read by the car's parts record on the car-parts controller's start.
struct CarStateScriptAble {
    /// An array of shared material assets.
    using Materials = std::vector<engine::AssetRef<engine::Material>>;

    /// Body materials applied at level start.
    Materials carMaterials;
    /// Door and panel materials used by the paint and parts levels.
    Materials doorMaterils;
    /// The left door, the right door and the bonnet are already fitted.
    bool hasLeftDoor = false;
    /// Nothing reads it.
    bool hasRightDoor = false;
    /// Nothing reads it.
    bool hasBonat = false;
    /// The front bumper, the back bumper and the windscreen are already fitted.
    bool hasFrontDumber = false;
    /// Nothing reads it.
    bool hasBackBumber = false;
    /// Nothing reads it.
    bool hasWindScreen = false;
    /// The engine is shown.
    bool hasEngine = false;
    /// Nothing reads it.
    bool hasFronLeftTyre = false;
    /// Nothing reads it.
    bool hasFronRightTyre = false;
    /// All four tyres are already fitted.
    bool hasBackLeftTyre = false;
    /// Nothing reads it.
    bool hasbackRightTyre = false;
    /// The chassis is already welded: its weld points are hidden.
    bool hasChasisWeld = false;
    /// Nothing reads it.
    bool hasMissilinious = false;
    /// The interior and the further fittings are shown.
    bool hasInterior = false;
    /// Nothing reads it.
    Materials pickAbleMaterials;
};

}  // namespace game
