/*
 * Sets the welding station up in one pass: camera, first weld part, chassis pose, torch, then the
 * text. A missing CarPartsController or tool head throws ContentError, and the steps after that
 * point don't run. The hand hint runs on as a routine of its own.
 */
#include "game/levels/Level1.h"

#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace game {
namespace {

constexpr float kHandHintSeconds = 4.0f;

}  // namespace

void Level1::Init() {
    gpManager = GamePlayManager::Instance();
    GamePlayManager& manager = *gpManager;
    engine::SceneObject& arm = manager.gpItems.roboticArm->Owner();
    engine::SceneObject* view = armView.Get();
    manager.gpItems.camera->SetTarget(true, view != nullptr ? view : &arm, 2.0f);

    engine::SceneObject& chassis = *manager.gpItems.carChasis;
    auto* car = chassis.GetComponent<CarPartsController>();
    if (car == nullptr) throw engine::ContentError("the chassis has no CarPartsController");
    engine::At(car->carChasisWeldingparts, 0, "carChasisWeldingparts")->Owner().SetActive(true);

    const engine::SceneObject& start = *carInitPoint;
    chassis.SetPosition(start.Position());
    manager.RightSideJoyStickEnableDisable(false);
    chassis.SetRotation(start.Rotation());
    // Init doesn't wait for the hint: the steps below run while the routine counts its 4 s.
    StartRoutine(HandHint());

    auto* torch = arm.GetComponentInChildren<RobotTriggerScript>();
    if (torch == nullptr) {
        throw engine::ContentError("the welding arm \"" + arm.Path() +
                                   "\" has no RobotTriggerScript below it for a tool head");
    }
    // Index 0 is the torch; the fitting station passes 2 to the same call for the gripper.
    torch->SetNozles(0);
    manager.ShowAndChangeText(0);
    ExpectTagged("Body", "for the lifter's hook to catch the welded body by");
    ExpectTagged("DippingPool", "to dip the body in");
    ExpectTagged("CarHolder", "to set the dipped body down in");
}

engine::Routine Level1::HandHint() {
    handAnim->SetActive(true);
    co_await engine::Wait(kHandHintSeconds);
    handAnim->SetActive(false);
}

}  // namespace game
