/*
 * Hands the car to the player and then watches the surface under it. Until the finish, OnUpdate
 * casts one ray per frame; a hit on a "Finish" collider starts the end routine, which sets
 * isGameOver and so stops the watching.
 */
#include "game/levels/Level7.h"

#include "engine/physics/Physics.h"
#include "game/flow/GameManager.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "packages/vehicle/DrivingButton.h"

namespace game {
namespace {

constexpr float kFinishRayLength = 10.0f;

}  // namespace

void Level7::Init() {
    gpManager = GamePlayManager::Instance();
    gpManager->uiItems.canvasMap->SetActive(false);
    gpManager->gpItems.mapCamera->Owner().SetActive(false);
    gpManager->gpItems.camera->Owner().SetActive(false);
    car->SetActive(false);
    carController->canControl = true;
    otherControls->SetActive(false);
    vehicleControls->SetActive(true);
    using Kind = vehicle::DrivingButton::Kind;
    for (Kind kind : {Kind::SteerLeft, Kind::SteerRight, Kind::Brake}) {
        vehicle::DrivingButton::Find(*vehicleControls, kind).SetImageEnabled(true);
    }
    gpManager->ShowAndChangeText(15);
    ExpectTagged("Finish", "to end the drive on");
}

void Level7::OnUpdate() {
    if (isGameOver) return;
    const vehicle::CarController& controller = *carController;
    engine::RaycastHit hit;
    // The ray follows the car's own down axis, not the world's: a car rolled onto its side looks
    // sideways and can miss the ground.
    if (!engine::Physics::Raycast(controller.Position(), -controller.Up(), hit, kFinishRayLength)) {
        return;
    }
    const engine::Collider* collider = hit.collider.Get();
    if (collider != nullptr && collider->Owner().CompareTag("Finish")) {
        StartRoutine(LevelEndCoroutine());
    }
}

engine::Routine Level7::LevelEndCoroutine() {
    // Set before the wait; otherwise OnUpdate would start another ending on each frame spent over
    // the finish during those 2 s.
    isGameOver = true;
    GamePlayManager::instance->PlayAudioClip(1);
    co_await engine::Wait(2.0f);
    GameManager::Required().ShowAppreciationDialog();
}

}  // namespace game
