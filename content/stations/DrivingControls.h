#pragma once

#include <vector>

#include "content/GameplayScreen.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace content::stations {

/// Stands for the game's own controls (joysticks, action buttons, the controls toggle) as one
/// object, without moving them from where the screen put them: hiding its object hides them
/// all. The driving stations hide it when the car's own controls take over.
class GameControlsGroup : public engine::Component {
public:
    /// The controls hidden with this object.
    std::vector<engine::Ref<engine::SceneObject>> controls;

protected:
    void OnDisable() override;
};

/// The vehicle package's on-screen driving controls on the gameplay canvas (steer left, steer
/// right, brake, accelerate), built once and shared by the two driving stations; hidden until a
/// station shows them. Only the accelerator's image is enabled to begin with.
engine::SceneObject& VehicleControls(engine::Runtime& rt, const GameplayScreen& screen);

/// The game's own controls as one object, built once (see GameControlsGroup).
engine::SceneObject& GameControls(engine::Runtime& rt, const GameplayScreen& screen);

}  // namespace content::stations
