#include "game/assembly/CarParts.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"
#include "game/core/EventManager.h"

namespace game {

void CarParts::OnEnable() {
    // A fitted slot has given its volume up; an open one takes its part in by it.
    const engine::SceneObject* fitted = originalPart.Get();
    if (fitted != nullptr && fitted->ActiveSelf()) return;
    engine::ExpectComponent<engine::Collider>(*this, "enable", Owner(), "to take its part in");
}

void CarParts::SetDoorActive() {
    Owner().SetActive(true);
    engine::BoxCollider* volume = Owner().GetComponent<engine::BoxCollider>();
    if (volume == nullptr) throw engine::ContentError("part slot has no BoxCollider to remove");
    // Removal waits for the end of the frame; disabling takes the volume out of this frame's
    // physics steps, so a slot fitted at level start takes no part even in its first frame.
    volume->SetEnabled(false);
    Destroy(*volume);
    originalPart->SetActive(true);
    engine::SceneObject* panel = partNameText->Owner().Parent();
    if (panel == nullptr) throw engine::ContentError("part label has no panel above it");
    panel->SetActive(false);
    weldingPoints->SetActive(false);
    partIndicatorParticles->SetActive(false);
}

void CarParts::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& part = other.Owner();
    if (!part.CompareTag("Pickable")) return;
    Pickables* pickable = part.GetComponent<Pickables>();
    if (pickable == nullptr) throw engine::ContentError("a \"Pickable\" object has no Pickables");
    if (pickable->partName != partName) return;

    const int levelIndex = GamePlayManager::instance->levelIndex;
    if (levelIndex == 1) {
        CarPartsController* controller = Owner().GetComponentInParent<CarPartsController>();
        if (controller == nullptr) {
            throw engine::ContentError("part slot has no CarPartsController above it");
        }
        EventManager::TriggerEvent(controller->partsEventName);
    } else if (levelIndex == 3 || levelIndex == 4) {
        EventManager::TriggerEvent(events::kLevelNextpart);
    }

    originalPart->SetActive(true);
    partNameText->Owner().SetActive(false);
    partIndicatorParticles->SetActive(false);
    part.SetActive(false);
    // A part that was dropped for another one still names the joint that once held it; the
    // machine lets go only of the part it is holding now.
    engine::PhysicsJoint* holder = pickable->joint.Get();
    if (holder != nullptr &&
        holder->ConnectedBody().Get() == part.GetComponentInParent<engine::RigidBody>()) {
        holder->SetConnectedBody(nullptr);
    }
}

}  // namespace game
