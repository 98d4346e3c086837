#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsScripts.h"

namespace game {

/// A weld point on the chassis. Sits on the object of its trigger volume, tagged
/// "WeldingCollider"; active while it waits to be welded, inactive for good once done.
class WeldingParts : public CarPartsScripts {
public:
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> weldingGmaeObject;
    /// Where the map camera looks at this weld point from.
    engine::Ref<engine::SceneObject> lookPoint;
    /// Nothing reads it: a weld lasts as long as the start value of its timer slider.
    float weldingTime = 5.0f;
    /// The weld's timer: its value is the welding time still needed, in seconds; its parent
    /// object is the slider's panel.
    engine::Ref<engine::Slider> weldingTimeSlider;

    /// Called by a welding tool head once per physics step of contact: runs the timer down by
    /// the step; at zero raises "StopWelding", then "NextWelding", and hides the weld point.
    void DoingWelding();

protected:
    /// Checks what the torch needs to find and run this point: its trigger and its timer.
    void OnEnable() override;
};

}  // namespace game
