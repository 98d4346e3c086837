#include "game/flow/MissionBehavior.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/LocalGameManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace game {
namespace {

constexpr float kBetweenSteps = 2.0f;
// The orbit camera's height above the working arm.
constexpr float kOrbitHeight = 2.0f;
// Room for the longest objective line.
constexpr std::size_t kObjectiveRoom = 128;

}  // namespace

void AttacherManager::Enable() {
    if (isActive) return;
    pickPoint->SetActive(true);
    dropPoint->SetActive(true);
    isActive = true;
}

void AttacherManager::Disable() {
    if (!isActive) return;
    pickPoint->SetActive(false);
    dropPoint->SetActive(false);
    isActive = false;
}

namespace {

void Report(const MissionBehavior& mission, const std::string& what) {
    engine::ReportContentError(&mission, "start", engine::ContentError(what));
}

std::string Quoted(const engine::SceneObject& o) {
    return "\"" + o.Path() + "\"";
}

// What each step needs to be played: a part on its pick point, a drop point that takes that
// part (an AttacherPoint of the part's number, on a trigger) and an arm with a tool head to
// carry it. Without one the step waits for ever and nothing says why: it is said at the start.
void CheckSteps(const MissionBehavior& mission) {
    for (const auto& arm : {mission.craneRight, mission.craneLeft}) {
        const CraneControls* crane = arm.Get();
        if (crane != nullptr &&
            crane->Owner().GetComponentInChildren<RobotTriggerScript>(true) == nullptr) {
            Report(mission, Quoted(crane->Owner()) +
                                " has no RobotTriggerScript below it to carry the parts with");
        }
    }
    const auto& steps = mission.simpleLevel.stuffsToDo;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const AttacherManager& step = steps[i];
        const std::string which = "step " + std::to_string(i);
        engine::ExpectSet(mission, "start", step.pickPoint);
        engine::ExpectSet(mission, "start", step.dropPoint);
        const CustomPickableObjects* part = nullptr;
        if (const engine::SceneObject* pick = step.pickPoint.Get()) {
            part = pick->GetComponentInChildren<CustomPickableObjects>(true);
            if (part == nullptr) {
                Report(mission, which + "'s pick point " + Quoted(*pick) +
                                    " has no CustomPickableObjects below it to pick up");
            } else {
                engine::ExpectComponent<engine::Collider>(mission, "start", part->Owner(),
                                                          "for the tool head to touch");
            }
        }
        const engine::SceneObject* drop = step.dropPoint.Get();
        if (drop == nullptr) continue;
        const auto* attach = drop->GetComponent<AttacherPoint>();
        if (attach == nullptr) {
            Report(mission, which + "'s drop point " + Quoted(*drop) +
                                " has no AttacherPoint to take the part");
            continue;
        }
        engine::ExpectComponent<engine::Collider>(mission, "start", *drop, "for the part to enter");
        if (part != nullptr && part->id != attach->id) {
            Report(mission, which + "'s drop point " + Quoted(*drop) + " takes part number " +
                                std::to_string(attach->id) + ", not the number " +
                                std::to_string(part->id) + " of " + Quoted(part->Owner()));
        }
    }
}

}  // namespace

void MissionBehavior::OnStart() {
    CheckSteps(*this);
    MissionStart();
}

void MissionBehavior::MissionStart() {
    AttacherManager& step = engine::At(simpleLevel.stuffsToDo, currentIndex, "stuffsToDo");
    step.Enable();
    // Written into the label's own text, which keeps its room from one step to the next: a
    // step begins on a frame of play, and a new string each time would go to the heap.
    std::string& text = objective->text;
    text.reserve(kObjectiveRoom);
    text.assign(" Pick up ");
    text += step.partName;
    text += " and attach it to the chassis.";
    lookAt->SetTarget(step.campos);
    CraneControls* working = nullptr;
    if (step.right) {
        craneRight->canControl = true;
        craneLeft->canControl = false;
        craneLeft->ResetTransform();
        working = &*craneRight;
    } else {
        craneRight->canControl = false;
        craneLeft->canControl = true;
        craneRight->ResetTransform();
        working = &*craneLeft;
    }
    mouseOrbit->SetTarget(true, &working->Owner(), kOrbitHeight);
    txt->Owner().SetActive(false);
}

void MissionBehavior::MissionEnd() {
    engine::At(simpleLevel.stuffsToDo, currentIndex, "stuffsToDo").Disable();
    if (currentIndex < static_cast<int>(simpleLevel.stuffsToDo.size()) - 1) {
        ++currentIndex;
        Invoke(&MissionBehavior::MissionStart, kBetweenSteps);
    } else {
        Invoke(&MissionBehavior::EndIt, kBetweenSteps);
    }
}

void MissionBehavior::EndIt() {
    txt->Owner().SetActive(false);
    LocalGameManager::Instance()->Appreciate();
    engine::Log::Info("End It Game");
}

}  // namespace game
