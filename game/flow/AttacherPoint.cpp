/*
 * Shows the highlight while enabled and, when the matching part enters, hides that part, shows the
 * car's fitted one in its place and ends the mission step.
 */
#include "game/flow/AttacherPoint.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/flow/MissionBehavior.h"

namespace game {

void AttacherPoint::OnEnable() {
    active = true;
    particleObject->SetActive(true);
}

void AttacherPoint::OnDisable() {
    active = false;
    particleObject->SetActive(false);
}

void AttacherPoint::OnTriggerEnter(engine::Collider& other) {
    if (!active) return;
    engine::SceneObject& part = other.Owner();
    auto* pickable = part.GetComponent<CustomPickableObjects>();
    // A part of another number stays on the tool head.
    if (pickable == nullptr || pickable->id != id) return;
    // Looked up before anything changes, so a missing manager throws with the part and the
    // highlight untouched.
    auto* car = Owner().GetComponentInParent<CarPartsManager>();
    if (car == nullptr) {
        throw engine::ContentError("no CarPartsManager on or above the attach point " +
                                   Owner().Path());
    }
    engine::At(car->items, id, "items")->SetActive(true);
    engine::Log::Info("Done Attaching");
    // The loose part leaves its carrier before it is hidden; it is switched off, not destroyed.
    part.SetParent(nullptr);
    particleObject->SetActive(false);
    part.SetActive(false);
    MissionBehavior::Instance()->MissionEnd();
}

}  // namespace game
