#pragma once

#include <vector>

#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"
#include "game/assembly/Pickables.h"

namespace game {

/// The stations where the chain lifter carries pickable parts to the car: the windscreen and
/// the two bumpers at level index 3, the four tyres at level index 4. One part is on offer at a
/// time; each "LevelNextpart" offers the next, and the last delivery asks the level dialogs for
/// the appreciation dialog.
class Level4 : public LevelManager {
public:
    /// Pose given to the car on start.
    engine::Ref<engine::SceneObject> carInitPoint;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> levelEndPoint;
    /// The chain lifter; carries CraneLifterScript.
    engine::Ref<engine::SceneObject> chainLifter;
    /// Where the lifter starts at the tyre station.
    engine::Ref<engine::SceneObject> chainLifterPos;
    /// The car, with its part slots and renderers.
    engine::Ref<CarPartsController> car;
    /// The pickable parts in delivery order; each starts with its collider off and child 1
    /// hidden.
    std::vector<engine::Ref<Pickables>> carPartsPickAbles;
    /// Index of the part on offer.
    int partsIndex = 0;
    /// The gameplay manager, taken on start.
    engine::Ref<GamePlayManager> gpManager;
    /// Listener of "LevelNextpart"; built on create.
    engine::Listener<> carNextPartEventListener;

    /// Sets the station up; called by the start step.
    void Init() override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override { Init(); }

private:
    void EnableNextpart();
    // Shows the part's marker (child 1) and enables its collider.
    void Offer(std::size_t index);
};

}  // namespace game
