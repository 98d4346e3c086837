#pragma once

#include "engine/core/Ref.h"
#include "engine/render/AnimationController.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"
#include "packages/vehicle/CarController.h"

namespace game {

/// The engine test bench: the finished car stands on a lifter under the RPM view, the player
/// moves the fuel and air sliders, the exhaust smoke turns from black towards white with the
/// mixture and a label shows the CO2 value. The 16th slider change ends the test.
class Level6 : public LevelManager {
public:
    /// Not used by this level.
    engine::Ref<engine::SceneObject> carInitPoint;
    /// Not used by this level.
    engine::Ref<engine::SceneObject> levelEndPoint;
    /// The RPM view; shown on start.
    engine::Ref<engine::SceneObject> _RPMCamera;
    /// The car under test.
    engine::Ref<vehicle::CarController> carController;
    /// Root of the on-screen driving controls; the driving buttons lie among its children.
    engine::Ref<engine::SceneObject> vehicleControls;
    /// The game's own controls (joysticks, action buttons); hidden on start.
    engine::Ref<engine::SceneObject> otherControls;
    /// The factory's car model of the earlier stations; hidden on start.
    engine::Ref<engine::SceneObject> car;
    /// The props of the test bench; shown on start.
    engine::Ref<engine::SceneObject> level6Items;
    /// The exhaust smoke.
    engine::Ref<engine::ParticleEmitter> exaustParticles;
    /// Fuel setting; its range comes from the scene.
    engine::Ref<engine::Slider> fuelSlider;
    /// Air setting; its range comes from the scene.
    engine::Ref<engine::Slider> airSlider;
    /// Shows the CO2 value.
    engine::Ref<engine::TextLabel> _CO2Text;
    /// The lifter that raises the car; bool parameter "Up".
    engine::Ref<engine::AnimationController> lifter;
    /// The gameplay manager, taken in Init.
    engine::Ref<GamePlayManager> gpManager;
    /// Slider-handler calls so far.
    int count = 0;
    /// True once the level-end routine has begun.
    bool isGameover = false;
    /// Fuel value times air value over 100.
    float cofficient = 0.0f;
    /// Random divisor of the smoke colour, drawn in Init from 0.6 to 1.4.
    float rand = 1.0f;
    /// 1 / cofficient, refreshed every frame (positive infinity while cofficient is 0).
    float co2Value = 1.44f;

    /// Sets the station up; called by the start step.
    void Init() override;
    /// The slider handler, bound to the value-changed events of the sliders.
    void OnFuelSlider();
    /// The level-end routine: success cue, 2 s, appreciation dialog.
    engine::Routine LevelEndCoroutine();

protected:
    void OnStart() override { Init(); }
    void OnUpdate() override;
};

}  // namespace game
