/*
 * Runs the welding practice as a count of finished welds: Init shows weld point 0, and each
 * kNextWelding event raises the count, which is then the index of the next point to show. OnCreate
 * makes the listener that OnEnable adds and OnDisable removes. Init has to run before the first
 * event, because the handler reads the car_ stored there.
 */
#include "content/WeldingStationLevel.h"

#include <string>

#include "engine/core/Log.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/GameManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace content {

void WeldingStationLevel::OnCreate() {
    // Kept as a member so that StopListening is given the same listener as StartListening.
    weldingEventListener_ = {this, &WeldingStationLevel::WeldPointFinished};
}

void WeldingStationLevel::OnEnable() {
    game::EventManager::StartListening(game::events::kNextWelding, weldingEventListener_);
}

void WeldingStationLevel::OnDisable() {
    game::EventManager::StopListening(game::events::kNextWelding, weldingEventListener_);
}

void WeldingStationLevel::Init() {
    game::GamePlayManager& manager = *game::GamePlayManager::instance;
    engine::SceneObject& arm = manager.gpItems.roboticArm->Owner();
    manager.gpItems.camera->SetTarget(true, &arm, 2.0f);

    car_ = manager.gpItems.carChasis->GetComponent<game::CarPartsController>();
    car_->carParts.ActiveDeactiveParts();
    engine::At(car_->carChasisWeldingparts, 0, "carChasisWeldingparts")->Owner().SetActive(true);

    manager.RightSideJoyStickEnableDisable(false);
    auto* torch = arm.GetComponentInChildren<game::RobotTriggerScript>();
    // Checked before the torch is used, so a wrongly built scene stops with the arm's path in the
    // message.
    if (torch == nullptr) {
        throw engine::ContentError("the welding arm \"" + arm.Path() +
                                   "\" has no RobotTriggerScript below it for a tool head");
    }
    torch->SetNozles(0);
    manager.ShowAndChangeText(0);
    engine::Log::Info("welding station: " + std::to_string(car_->carChasisWeldingparts.size()) +
                      " weld points");
}

void WeldingStationLevel::WeldPointFinished() {
    game::GamePlayManager& manager = *game::GamePlayManager::instance;
    const auto& points = car_->carChasisWeldingparts;
    // Counted before the lookup: after the first of three welds finished_ is 1 and points[1] comes
    // next; at 3 the station ends, before an index past the end is read.
    ++finished_;
    engine::Log::Info("weld point " + std::to_string(finished_) + " of " +
                      std::to_string(points.size()) + " finished");
    manager.PlayAudioClip(1);
    if (static_cast<std::size_t>(finished_) >= points.size()) {
        // Until the dip and the holder are played here, the last weld ends the station.
        game::GameManager::Required().ShowAppreciationDialog();
        return;
    }
    game::WeldingParts& next = *points[static_cast<std::size_t>(finished_)];
    game::EventManager::TriggerEvent(game::events::kStopWelding);
    manager.gpItems.mapCamera->ChangeTarget(&next.Owner(), next.lookPoint->Position());
    next.Owner().SetActive(true);
}

}  // namespace content
