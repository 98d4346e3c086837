/*
 * Runs the fitting station in three stages: Init places the car and the first arm, one switch
 * hands over to the second arm and the next to the chain lifter. Each switch turns canControl off
 * on the finished machine before turning it on for the next, and each stage aims the camera and
 * moves the text on (3, 4, 5). Init takes gpManager, which both switches use, so it has to run
 * first.
 */
#include "game/levels/Level2.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace game {
namespace {

constexpr int kGripper = 2;
constexpr float kSwingSeconds = 1.0f;

// Searches below the arm and throws when no tool head is found, so callers can use the reference
// without a null check.
RobotTriggerScript& ToolHeadOf(const engine::SceneObject& arm) {
    auto* head = arm.GetComponentInChildren<RobotTriggerScript>();
    if (head == nullptr)
        throw engine::ContentError("robot arm \"" + arm.Path() +
                                   "\" has no RobotTriggerScript below it for a tool head");
    return *head;
}

// Looks on the object itself, unlike ToolHeadOf; `what` only names the component in the error.
template <class T>
T& Require(const engine::SceneObject& object, const char* what) {
    T* c = object.GetComponent<T>();
    if (c == nullptr) throw engine::ContentError("\"" + object.Path() + "\" has no " + what);
    return *c;
}

// The view node when the content gives one, else the machine.
engine::SceneObject* ViewOf(const engine::Ref<engine::SceneObject>& view,
                            engine::SceneObject& machine) {
    engine::SceneObject* v = view.Get();
    return v != nullptr ? v : &machine;
}

}  // namespace

void Level2::Init() {
    gpManager = GamePlayManager::Instance();
    engine::Log::Info("callled");
    GamePlayManager& manager = *gpManager;
    manager.uiItems.canvasMap->SetActive(false);
    manager.gpItems.mapCamera->Owner().SetActive(false);

    CarPartsController& carParts = *car;
    carParts.carParts.ChangeMaterials(carState->carMaterials);
    engine::SceneObject& carObject = carParts.Owner();
    const engine::SceneObject& start = *carInitPoint;
    carObject.SetPosition(start.Position());
    carObject.SetRotation(start.Rotation());

    engine::SceneObject& arm = manager.gpItems.roboticArm->Owner();
    manager.gpItems.camera->SetTarget(true, ViewOf(firstArmView, arm), 3.0f);
    // Off while the arms work; the hand-over to the chain lifter turns it on.
    manager.RightSideJoyStickEnableDisable(false);
    arm.SetPosition(roboticArmPoisition->Position());
    ToolHeadOf(arm).SetNozles(kGripper);
    carParts.carParts.leftDoor->Owner().SetActive(true);
    // Shown from the start, but its canControl isn't touched until the first hand-over.
    secondRoboticArm->SetActive(true);
    manager.ShowAndChangeText(3);
}

void Level2::SwitchControlsFromoneRobotToAnother() {
    GamePlayManager& manager = *gpManager;
    CraneControls& first = *manager.gpItems.roboticArm;
    first.canControl = false;
    engine::SceneObject& second = *secondRoboticArm;
    manager.gpItems.camera->SetTarget(true, ViewOf(secondArmView, second), 3.0f);
    Require<CraneControls>(second, "CraneControls").canControl = true;
    manager.ShowAndChangeText(4);
    ToolHeadOf(second).SetNozles(kGripper);
    // The swing lasts 1 s and goes on after this method returns, while the second arm already has
    // control. The second arm later swings to +80 degrees, the opposite way.
    engine::Tween::RotateTo(*first.armBase.armTransform, {0.0f, -80.0f, 0.0f}, kSwingSeconds);
}

void Level2::SwitchControlsFromRobotToCrane() {
    GamePlayManager& manager = *gpManager;
    CraneControls& second = Require<CraneControls>(*secondRoboticArm, "CraneControls");
    second.canControl = false;
    engine::SceneObject& lifter = *chainLifter;
    lifter.SetActive(true);
    manager.RightSideJoyStickEnableDisable(true);
    manager.ShowAndChangeText(5);
    // This goes through the manager's own chainLifter reference, separate from this level's field
    // activated above.
    manager.gpItems.chainLifter->Owner().SetActive(true);
    engine::Tween::RotateTo(*second.armBase.armTransform, {0.0f, 80.0f, 0.0f}, kSwingSeconds);
    Require<CraneLifterScript>(lifter, "CraneLifterScript").canControl = true;
    // The lifter passes false and two look values where the arms pass true and 3.0.
    manager.gpItems.camera->SetTarget(false, ViewOf(lifterView, lifter),
                                      MouseOrbitScript::kLifterLookUp,
                                      MouseOrbitScript::kLifterLookBack);
}

}  // namespace game
