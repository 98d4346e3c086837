#include "game/flow/MissionBehavior.h"

#include "engine/core/Log.h"
#include "game/flow/LocalGameManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/MouseOrbitScript.h"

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

void MissionBehavior::OnStart() {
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
