/*
 * Moves the car through its stations by reacting to bus events and to trigger contacts. Each
 * welding or part event advances a counter that either opens the next item or, past the end of its
 * list, hands over to what follows. On the welding level that is the lifter and the dip, where
 * contact with the pool drains a slider until the base materials go on, and then the car holder.
 * The start step fetches the gameplay manager that the handlers work through.
 */
#include "game/assembly/CarPartsController.h"

#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/GameManager.h"
#include "game/levels/Level1.h"
#include "game/levels/Level2.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"

namespace game {
namespace {

constexpr int kWeldingLevel = 0;
constexpr float kNextPartDelay = 1.5f;

// Looked up at each use, so a scene without the dialogs fails when one is due, not at start.
GameManager& Dialogs() {
    GameManager* dialogs = GameManager::Instance();
    if (dialogs == nullptr) throw engine::ContentError("no GameManager in the scene");
    return *dialogs;
}

}  // namespace

void CarPartsController::OnCreate() {
    // Built before the first enable and kept as members, so that OnDisable hands back the same
    // listeners OnEnable registered.
    carPartsContrllerEventListener = {this, &CarPartsController::EnableNextPart};
    weldingEventListener = {this, &CarPartsController::EnableNextWeldingPart};
}

void CarPartsController::OnEnable() {
    EventManager::StartListening(partsEventName, carPartsContrllerEventListener);
    EventManager::StartListening(events::kNextWelding, weldingEventListener);
}

void CarPartsController::OnDisable() {
    EventManager::StopListening(partsEventName, carPartsContrllerEventListener);
    EventManager::StopListening(events::kNextWelding, weldingEventListener);
}

void CarPartsController::OnStart() {
    // A part gone from the list is a part no machine is offered: said at the start.
    for (const auto& part : carPartsPickAbles) engine::ExpectSet(*this, "start", part);
    // Needs the level index already chosen, which holds because the gameplay manager's start step
    // runs first, at order -1000.
    carParts.ActiveDeactiveParts();
    gpManager = GamePlayManager::Instance();
}

void CarPartsController::OnFixedUpdate() {
    // Without this reset the slider would move in one physics step and never again.
    dippedThisStep_ = false;
}

void CarPartsController::EnableNextWeldingPart() {
    GamePlayManager& manager = *gpManager;
    manager.PlayAudioClip(1);
    ++weldingPartIndex;
    const auto count = static_cast<int>(carChasisWeldingparts.size());
    // With three weld points the first two events open entries 1 and 2; the third makes the index
    // 3 and falls through to the handover.
    if (weldingPartIndex < count) {
        WeldingParts& next = *carChasisWeldingparts[static_cast<std::size_t>(weldingPartIndex)];
        EventManager::TriggerEvent(events::kStopWelding);
        manager.gpItems.mapCamera->ChangeTarget(&next.Owner(), next.lookPoint->Position());
        next.Owner().SetActive(true);
        return;
    }
    if (manager.levelIndex != kWeldingLevel) return;

    CraneLifterScript& lifter = *manager.gpItems.chainLifter;
    manager.gpItems.camera->SetTarget(false, &lifter.Owner(), MouseOrbitScript::kLifterLookUp,
                                      MouseOrbitScript::kLifterLookBack);
    manager.RightSideJoyStickEnableDisable(true);
    CraneControls& arm = *manager.gpItems.roboticArm;
    // The arm gives up control before the lifter receives it, so the two flags are not both set by
    // this handover.
    arm.canControl = false;
    lifter.Owner().SetActive(true);
    manager.ShowAndChangeText(1);
    lifter.canControl = true;
    engine::SceneObject* pool = GetRuntime().Find("Dipping Pool");
    if (pool == nullptr) throw engine::ContentError("no active object named \"Dipping Pool\"");
    // Children are taken by position: the second one of the pool must be its marker.
    engine::SceneObject& poolMarker = pool->Child(1);
    poolMarker.SetActive(true);
    manager.uiItems.weldingButton->SetActive(false);
    manager.gpItems.mapCamera->ChangeTarget(pool, poolMarker.Position());
    StartRoutine(arm.RobotWorkDoneCoRoutine());
}

void CarPartsController::OnTriggerStay(engine::Collider& other) {
    engine::SceneObject& trigger = other.Owner();
    if (!trigger.CompareTag("DippingPool")) return;
    // With a delta of 0.02, three touching colliders would otherwise take 0.06 off the slider in
    // one step instead of 0.02.
    if (dippedThisStep_) return;
    dippedThisStep_ = true;

    engine::SceneObject* pool = trigger.Parent();
    if (pool == nullptr) throw engine::ContentError("the primer pool's trigger has no parent");
    engine::SceneObject& sliderObject = pool->Child(0).Child(0);
    engine::Slider* slider = sliderObject.GetComponent<engine::Slider>();
    if (slider == nullptr) throw engine::ContentError("the primer pool has no dip slider");
    sliderObject.SetActive(true);
    GamePlayManager& manager = *gpManager;
    // Asked for on every step of the dip; requests made while a cue is playing are dropped, so the
    // sound starts again only once it has ended.
    if (!isBaseColorApplied) manager.PlayAudioClip(0);
    // The slider's value is the contact time left: from 3 it runs out after about three seconds.
    // Nothing here refills it, so leaving the pool only pauses the dip.
    slider->SetValue(slider->Value() - engine::Time::DeltaTime());
    if (slider->Value() <= 0.0f && !isBaseColorApplied) FinishDip(trigger, *pool);
}

void CarPartsController::FinishDip(engine::SceneObject& trigger, engine::SceneObject& pool) {
    GamePlayManager& manager = *gpManager;
    // The dip cue may still be playing, and PlayAudioClip drops a request while the source is
    // busy, so without this stop the completion cue could be lost.
    manager.gpItems.otherAudioSource->Stop();
    trigger.SetActive(false);
    manager.PlayAudioClip(1);
    // The materials come from entry 0 of the level list, whatever level is being played.
    Level1& welding = *engine::At(manager.levelManager, 0, "levelManager")->level1;
    carParts.ChangeMaterials(welding.carMaterials);
    manager.ShowAndChangeText(2);
    // Closes the check in OnTriggerStay, so the dip cannot finish twice.
    isBaseColorApplied = true;
    pool.Child(1).SetActive(false);
    engine::SceneObject& end = *welding.levelEndPoint;
    end.SetActive(true);
    manager.gpItems.mapCamera->ChangeTarget(&end, end.Child(0).Position());
}

void CarPartsController::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& holder = other.Owner();
    if (!holder.CompareTag("CarHolder")) return;
    if (gpManager->levelIndex != kWeldingLevel || isGameOver) return;

    engine::SceneObject& car = Owner();
    car.SetPosition(holder.Position());
    car.SetRotation(holder.Rotation());
    if (auto* mesh = car.GetComponentInChildren<engine::MeshCollider>()) mesh->SetConvex(false);
    engine::RigidBody* body = car.GetComponent<engine::RigidBody>();
    if (body == nullptr) throw engine::ContentError("the car has no RigidBody");
    // A kinematic body is no longer moved by forces, so the car stays where the holder put it.
    body->SetKinematic(true);
    // Set before the dialog opens, so further contacts with the holder are turned away above.
    isGameOver = true;
    Dialogs().ShowAppreciationDialog();
}

// With three parts, the first two events start a routine for entries 1 and 2, and the third shows
// the dialog.
void CarPartsController::EnableNextPart() {
    ++partsIndex;
    if (partsIndex < static_cast<int>(carPartsPickAbles.size())) {
        StartRoutine(NextPartRoutine());
    } else {
        Dialogs().ShowAppreciationDialog();
    }
}

engine::Routine CarPartsController::NextPartRoutine() {
    co_await engine::Wait(kNextPartDelay);
    GamePlayManager& manager = *gpManager;
    manager.PlayAudioClip(1);
    // Read after the wait, as the sequence stands now.
    if (partsIndex == 1) {
        engine::At(manager.levelManager, 1, "levelManager")
            ->level2->SwitchControlsFromoneRobotToAnother();
        carParts.rightDoor->Owner().SetActive(true);
    }
    if (partsIndex == 2) {
        carParts.bonat->Owner().SetActive(true);
        engine::At(manager.levelManager, 1, "levelManager")
            ->level2->SwitchControlsFromRobotToCrane();
    }
    // The index may have grown during the wait, so the entry is fetched with a checked access.
    engine::SceneObject& part =
        engine::At(carPartsPickAbles, partsIndex, "carPartsPickAbles")->Owner();
    part.Child(1).SetActive(true);
    engine::Collider* collider = part.GetComponent<engine::Collider>();
    if (collider == nullptr) {
        throw engine::ContentError("pickable part \"" + part.Path() + "\" has no Collider");
    }
    // Comes last: the slot opened above can take the part in only once the part has a working
    // collider.
    collider->SetEnabled(true);
}

}  // namespace game
