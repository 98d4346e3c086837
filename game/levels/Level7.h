#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"
#include "packages/vehicle/CarController.h"

namespace game {

/// The test drive: the player drives the car with the on-screen driving buttons until the
/// ground straight below the car, within 10 units, is tagged "Finish".
class Level7 : public LevelManager {
public:
    /// Not used by this level.
    engine::Ref<engine::SceneObject> levelEndPoint;
    /// The car that the player drives.
    engine::Ref<vehicle::CarController> carController;
    /// Root of the on-screen driving controls.
    engine::Ref<engine::SceneObject> vehicleControls;
    /// The game's own controls; hidden on start.
    engine::Ref<engine::SceneObject> otherControls;
    /// The factory's car model; hidden on start.
    engine::Ref<engine::SceneObject> car;
    /// Not used by this level.
    engine::Ref<engine::SceneObject> level7Items;
    /// True once the finish has been reached.
    bool isGameOver = false;
    /// The gameplay manager, taken in Init.
    engine::Ref<GamePlayManager> gpManager;

    /// Sets the station up; called by the start step.
    void Init() override;
    /// The level-end routine: success cue, 2 s, appreciation dialog.
    engine::Routine LevelEndCoroutine();

protected:
    void OnStart() override { Init(); }
    void OnUpdate() override;
};

}  // namespace game
