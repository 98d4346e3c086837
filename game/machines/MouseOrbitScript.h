#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"

namespace game {

class GamePlayManager;

/// The orbit camera: circles `target` at `distance`, turned by drags on `eventTrigger`. The
/// levels point it at the machine in control, draggable (behind the machine, pitch 30) or
/// fixed (yaw 0, pitch 70, steep from above). Its start step sets the time scale to 1.
class MouseOrbitScript : public engine::Component {
public:
    /// The point circled; from the editor or SetTarget. Needed from the first frame on.
    engine::Ref<engine::SceneObject> target;
    /// Distance from the target; becomes `maxDistance` when a draggable target is set.
    float distance = 10.0f;
    /// Nothing reads it.
    float minDistance = 4.0f;
    /// The distance taken when a draggable target is set.
    float maxDistance = 12.0f;
    /// Yaw gain per unit of pointer movement.
    float xSpeed = 250.0f;
    /// Pitch gain per unit of pointer movement.
    float ySpeed = 120.0f;
    /// Lowest pitch, degrees.
    float yMinLimit = -20.0f;
    /// Highest pitch, degrees.
    float yMaxLimit = 80.0f;
    /// A drag is in progress on the drag surface (from its first drag event to its end).
    bool isDrag = false;
    /// Rotation computed on the last frame (or by SetTarget).
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Position computed on the last frame.
    engine::Vec3 position{0.0f, 0.0f, 0.0f};
    /// Added to the target's position; x and z from the editor, y set by SetTarget.
    engine::Vec3 offset{0.0f, 0.0f, 0.0f};
    /// The screen area whose drags turn the camera; must be set before start.
    engine::Ref<engine::DragSurface> eventTrigger;
    /// Yaw in degrees; accumulates without wrapping.
    float x = 0.0f;
    /// Pitch in degrees, kept within [yMinLimit, yMaxLimit] by drags.
    float y = 0.0f;
    /// Whether drags turn the camera; set by SetTarget.
    bool canRotate = false;
    /// The camera component of this object, looked up on start; nothing reads it.
    engine::Ref<engine::Camera> cam;
    /// Never set; nothing reads it.
    engine::DragEvent mouseEvent;
    /// True: on start, take the gameplay manager and orbit the editor's `target` draggably.
    bool gameManager = false;
    /// The gameplay manager, taken on start when `gameManager` is true; nothing reads it.
    engine::Ref<GamePlayManager> gpManager;

    /// Where a chain lifter's fixed view looks from its trolley: this much higher and this
    /// much nearer (along -z, the fixed view's yaw 0), so that the part carried and the car
    /// below stand in the middle of the view, clear of the sticks in the bottom corners.
    static constexpr float kLifterLookUp = 1.0f;
    static constexpr float kLifterLookBack = 2.5f;

    /// Retargets the camera: draggable targets are seen from behind their heading at pitch 30
    /// and `maxDistance`, fixed ones at yaw 0, pitch 70 and the current distance, looking
    /// `yOffset` above the target (and, fixed ones, `back` nearer along -z). The camera jumps
    /// to the origin until the next per-frame placement.
    void SetTarget(bool canDrag, engine::Ref<engine::SceneObject> t, float yOffset,
                   float back = 0.0f);
    /// Adds the drag and end-of-drag handlers to `eventTrigger`; called once on start.
    void HandleDragEvent();
    /// A drag began or goes on; bindable in the editor.
    void OnPointerDrag(const engine::DragEvent& eventData);
    /// The drag ended; bindable in the editor.
    void OnEndDrag(const engine::DragEvent& eventData);

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    static float ClampAngle(float angle, float min, float max);

    bool targetSet_ = false;  // SetTarget ran; its view outranks the start step's read-back
    float back_ = 0.0f;       // how much nearer along -z a fixed view looks than its target
};

}  // namespace game
