#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/LevelManager.h"

namespace game {

class CarPartsController;
class GamePlayManager;

/// The fitting station for the doors and the bonnet, at level index 1: its start step sets the
/// car and the first arm up for the left door; the car-parts controller calls the two hand-overs
/// as the doors are fitted (first arm to second arm, second arm to the chain lifter).
class Level2 : public LevelManager {
public:
    /// Start pose of the car.
    engine::Ref<engine::SceneObject> carInitPoint;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> levelEndPoint;
    /// Where the first robot arm stands at this station.
    engine::Ref<engine::SceneObject> roboticArmPoisition;
    /// The second robot arm, with its CraneControls and a tool head below; inactive until the
    /// level starts.
    engine::Ref<engine::SceneObject> secondRoboticArm;
    /// The chain lifter that brings the bonnet, with its CraneLifterScript.
    engine::Ref<engine::SceneObject> chainLifter;
    /// The car.
    engine::Ref<CarPartsController> car;
    /// Nothing reads it.
    std::vector<engine::AssetRef<engine::Material>> carMaterials;
    /// Where the orbit camera circles while the first arm, the second arm and the chain lifter
    /// work, so that the machine, its part and the car are all in view: a node at the middle of
    /// the work whose heading the camera lines up behind (a child of the lifter follows it).
    /// Unset, the camera circles the machine itself.
    engine::Ref<engine::SceneObject> firstArmView;
    engine::Ref<engine::SceneObject> secondArmView;
    engine::Ref<engine::SceneObject> lifterView;
    /// The gameplay manager, taken in Init.
    engine::Ref<GamePlayManager> gpManager;

    /// Sets the station up; runs from the start step.
    void Init() override;
    /// After the left door: control passes from the first arm to the second.
    void SwitchControlsFromoneRobotToAnother();
    /// After the right door: control passes from the second arm to the chain lifter.
    void SwitchControlsFromRobotToCrane();

protected:
    void OnStart() override { Init(); }
};

}  // namespace game
