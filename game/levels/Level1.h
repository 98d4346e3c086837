#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/LevelManager.h"

namespace game {

class GamePlayManager;

/// The welding station, at level index 0: its start step puts the chassis at its start pose,
/// gives the welding arm its torch and the cameras, shows the first weld point and a hand hint.
/// The car-parts controller takes it from there to the car holder.
class Level1 : public LevelManager {
public:
    /// Start pose (world position and rotation) of the chassis.
    engine::Ref<engine::SceneObject> carInitPoint;
    /// The hand hint shown for the first 4 s of play.
    engine::Ref<engine::SceneObject> handAnim;
    /// The end area, hidden until the dip is complete; the map camera looks at it from its
    /// child 0.
    engine::Ref<engine::SceneObject> levelEndPoint;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> roboticArmPoisition;
    /// Where the orbit camera circles while the arm welds, turned as the camera looks; the
    /// arm itself when empty.
    engine::Ref<engine::SceneObject> armView;
    /// The base colour the dip gives the chassis.
    std::vector<engine::AssetRef<engine::Material>> carMaterials;
    /// The gameplay manager, taken in Init.
    engine::Ref<GamePlayManager> gpManager;

    /// Sets the station up; runs from the start step.
    void Init() override;

protected:
    void OnStart() override { Init(); }

private:
    engine::Routine HandHint();
};

}  // namespace game
