#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsScripts.h"

namespace game {

/// A part slot on the car: open (label and marker shown, `originalPart` hidden) until its
/// pickable part arrives or the level starts it fitted, then fitted for good. Sits on an object
/// with a box-shaped trigger volume, below the car's CarPartsController.
class CarParts : public CarPartsScripts {
public:
    /// Label naming the part; its parent object is the label's panel.
    engine::Ref<engine::TextLabel> partNameText;
    /// The part as it looks when fitted on the car.
    engine::Ref<engine::SceneObject> originalPart;
    /// Weld points belonging to this part; hidden when the slot starts fitted.
    engine::Ref<engine::SceneObject> weldingPoints;

    /// Puts the slot straight into its fitted state at level start: its trigger volume goes,
    /// so it takes no part any more, and its label panel, weld points and marker are hidden.
    void SetDoorActive();

    /// A pickable part of this slot's name arriving: raises the level's part event, shows the
    /// part fitted, hides the loose one and makes its machine let go.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    /// Checks, while the slot waits for its part, the trigger that takes the part in.
    void OnEnable() override;
};

}  // namespace game
