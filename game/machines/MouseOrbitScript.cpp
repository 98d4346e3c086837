#include "game/machines/MouseOrbitScript.h"

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/GamePlayManager.h"

namespace game {
namespace {

// Pointer axes report movement since the last frame, so the gain is per event, not per second.
constexpr float kPointerGain = 0.02f;

}  // namespace

void MouseOrbitScript::OnStart() {
    // A station that pointed the camera before this start step (start order among components
    // of equal rank is creation order) must not see its view replaced by the editor pose.
    if (!targetSet_) {
        const engine::Vec3 euler = Owner().EulerAngles();
        x = euler.y;
        y = euler.x;
    }
    HandleDragEvent();
    cam = Owner().GetComponent<engine::Camera>();
    if (gameManager) {
        gpManager = GamePlayManager::Instance();
        SetTarget(true, target, 2.0f);
    }
    // A pause left over from the last scene must not carry into a new gameplay scene.
    engine::Time::SetTimeScale(1.0f);
}

void MouseOrbitScript::HandleDragEvent() {
    engine::DragSurface& surface = *eventTrigger;
    surface.onDrag.Add(
        engine::Listener<const engine::DragEvent&>(this, &MouseOrbitScript::OnPointerDrag));
    surface.onEndDrag.Add(
        engine::Listener<const engine::DragEvent&>(this, &MouseOrbitScript::OnEndDrag));
}

void MouseOrbitScript::OnPointerDrag(const engine::DragEvent& /*eventData*/) {
    isDrag = true;
}

void MouseOrbitScript::OnEndDrag(const engine::DragEvent& /*eventData*/) {
    isDrag = false;
}

void MouseOrbitScript::SetTarget(bool canDrag, engine::Ref<engine::SceneObject> t, float yOffset,
                                 float back) {
    targetSet_ = true;
    target = t;
    offset.y = yOffset;
    back_ = canDrag ? 0.0f : back;
    canRotate = canDrag;
    if (canDrag) {
        x = t->EulerAngles().y;
        y = 30.0f;
        distance = maxDistance;
    } else {
        x = 0.0f;
        y = 70.0f;
    }
    rotation = engine::QuatFromEuler(engine::Vec3(y, x, 0.0f));
    Owner().SetPosition(engine::Vec3(0.0f, 0.0f, 0.0f));
}

void MouseOrbitScript::OnLateUpdate() {
    // Late, so the camera sees where this frame's updates and routines left the target.
    if (isDrag && canRotate) {
        x += engine::Input::GetAxis("Mouse X") * xSpeed * kPointerGain;
        y -= engine::Input::GetAxis("Mouse Y") * ySpeed * kPointerGain;
        y = ClampAngle(y, yMinLimit, yMaxLimit);
    }
    rotation = engine::QuatFromEuler(engine::Vec3(y, x, 0.0f));
    position = rotation * engine::Vec3(0.0f, 0.0f, -distance) + target->Position() + offset +
               engine::Vec3(0.0f, 0.0f, -back_);
    Owner().SetRotation(rotation);
    Owner().SetPosition(position);
}

float MouseOrbitScript::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

}  // namespace game
