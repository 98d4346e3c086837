/*
 * Brings a car to the state its level starts in. The gameplay manager's level index selects a
 * state record, whose materials go onto the body panels and whose true flags each switch a whole
 * group of parts. The manager, its level list and the record must be in place beforehand.
 */
#include "game/assembly/CarOriginalParts.h"

#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"

namespace game {
namespace {

void SetFitted(const engine::Ref<CarParts>& slot) {
    slot->SetDoorActive();
    slot->Owner().SetActive(true);
}

}  // namespace

void CarOriginalParts::ChangeMaterials(const std::vector<engine::AssetRef<engine::Material>>& mat) {
    for (const engine::Ref<engine::MeshRenderer>& entry : carMeshparts) {
        engine::MeshRenderer& renderer = *entry;
        // With two materials in `mat`, a two-slot panel takes both, while a one-slot or three-slot
        // panel gets entry 0 alone.
        if (renderer.MaterialCount() == 2) {
            renderer.SetMaterials(mat);
        } else {
            renderer.SetMaterial(engine::At(mat, 0, "materials"));
        }
    }
}

void CarOriginalParts::ActiveDeactiveParts() {
    GamePlayManager& manager = *GamePlayManager::instance;
    LevelManager& level = *engine::At(manager.levelManager, manager.levelIndex, "levelManager");
    // Read from the level's own slot, so that an empty one is named as the level's.
    const CarStateScriptAble& state = *level.carState;
    carState = level.carState;

    ChangeMaterials(state.carMaterials);
    if (state.hasLeftDoor) {
        for (const auto* slot : {&leftDoor, &rightDoor, &bonat}) SetFitted(*slot);
    }
    if (state.hasBackLeftTyre) {
        for (const auto* slot : {&frontleftTyre, &frontRightTyre, &backlefttyre, &backRightTyre}) {
            SetFitted(*slot);
        }
    }
    if (state.hasInterior) {
        interior->SetActive(true);
        mislinious->SetActive(true);
    }
    if (state.hasFrontDumber) {
        for (const auto* slot : {&frontBumber, &backBumber, &windScreen}) SetFitted(*slot);
    }
    if (state.hasChasisWeld) chasisWeldingParts->SetActive(false);
    // Only the engine may be left empty; the other references are followed as soon as their flag
    // is true, so they must be set.
    if (state.hasEngine && engine) engine->SetActive(true);
}

}  // namespace game
