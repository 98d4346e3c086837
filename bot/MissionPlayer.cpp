/*
 * Plays the mission by steering one arm toward one target per frame, reading the current step from
 * the mission each time. Bind resolves arms, tool heads, parts and drop points into weak
 * references; Play takes the step at currentIndex, the arm that step names, and passes the head's
 * position and the target to SteerArmToward. Whether the part hangs from that head decides the
 * target, so fetching and delivering share one path.
 */
#include "bot/MissionPlayer.h"

#include "bot/ArmSteering.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/MissionBehavior.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/RobotTriggerScript.h"

namespace bot {
namespace {

// A player reads the pause panel before going on.
constexpr int kLookFrames = 30;

}  // namespace

bool MissionPlayer::Bind(engine::Runtime& rt) {
    // Reset before the lookup, so after a failed bind Play returns false and PartsFitted returns
    // 0.
    mission_ = nullptr;
    stepCount_ = 0;
    game::MissionBehavior* mission = rt.FindComponent<game::MissionBehavior>(true);
    if (mission == nullptr) return false;
    mission_ = mission;
    pausePanel_ = rt.FindPath(content::mission::kPausePanel);
    resume_ = ControlRef::At<engine::Button>(rt, content::mission::kResumeButton);
    pausedFrames_ = 0;
    for (ArmView* view : {&right_, &left_}) {
        game::CraneControls* arm =
            (view == &right_ ? mission->craneRight : mission->craneLeft).Get();
        view->controls = arm;
        // Cleared ahead of the null check, so a missing arm keeps no head or sticks from an
        // earlier scene.
        view->head = nullptr;
        view->sticks = ArmSticks();
        if (arm == nullptr) continue;
        view->sticks = ArmSticks::Find(rt, *arm);
        if (auto* tool = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>(true))
            view->head = &tool->Owner();
    }
    const auto& steps = mission->simpleLevel.stuffsToDo;
    // Steps beyond the fixed array are left out; stepCount_ then bounds both Play and PartsFitted.
    for (std::size_t i = 0; i < steps.size() && i < steps_.size(); ++i) {
        StepView& view = steps_[i];
        view.part = nullptr;
        view.drop = steps[i].dropPoint.Get();
        if (engine::SceneObject* pick = steps[i].pickPoint.Get()) {
            if (auto* part = pick->GetComponentInChildren<game::CustomPickableObjects>(true))
                view.part = &part->Owner();
        }
        // A part a tool head has taken hangs from the head: it is the one with its drop
        // point's number.
        const auto* point = view.drop ? view.drop->GetComponent<game::AttacherPoint>() : nullptr;
        // Searched only when the pick point holds no part. If several parts share the id, the last
        // one found is kept.
        if (!view.part && point != nullptr) {
            for (auto* part : rt.FindComponents<game::CustomPickableObjects>(true)) {
                if (part->id == point->id) view.part = &part->Owner();
            }
        }
        ++stepCount_;
    }
    return true;
}

int MissionPlayer::PartsFitted() const {
    int fitted = 0;
    for (int i = 0; i < stepCount_; ++i) {
        const engine::SceneObject* part = steps_[static_cast<std::size_t>(i)].part.Get();
        // Fitted means switched off itself and without a parent. A part still under a parent does
        // not count, nor does one whose reference has gone null.
        if (part != nullptr && !part->ActiveSelf() && part->Parent() == nullptr) ++fitted;
    }
    return fitted;
}

bool MissionPlayer::Play(engine::Runtime& rt, Hands& hands) {
    game::MissionBehavior* mission = mission_.Get();
    if (mission == nullptr) return false;
    if (const engine::SceneObject* pause = pausePanel_.Get();
        pause != nullptr && pause->ActiveInHierarchy()) {
        // The click comes on the 30th paused call in a row; the count then restarts, so a panel
        // that stays up is clicked again 30 calls later.
        if (++pausedFrames_ >= kLookFrames) {
            pausedFrames_ = 0;
            hands.Click(rt, resume_);
        }
        return true;
    }
    pausedFrames_ = 0;
    const int index = mission->currentIndex;
    // The live list is checked as well, since its size may differ from what Bind saw.
    if (index < 0 || index >= stepCount_ ||
        index >= static_cast<int>(mission->simpleLevel.stuffsToDo.size())) {
        return true;
    }
    const game::AttacherManager& step =
        mission->simpleLevel.stuffsToDo[static_cast<std::size_t>(index)];
    const StepView& view = steps_[static_cast<std::size_t>(index)];
    engine::SceneObject* part = view.part.Get();
    const engine::SceneObject* drop = view.drop.Get();
    if (part == nullptr || drop == nullptr) return true;  // nothing to aim at: content error

    const ArmView& armView = step.right ? right_ : left_;
    game::CraneControls* arm = armView.controls.Get();
    const engine::SceneObject* head = armView.head.Get();
    if (arm == nullptr || head == nullptr) return true;
    // Stick values stay until set again, so centring comes before the checks below: an arm that
    // loses control must not keep the last push.
    CentreArmSticks(rt, hands, armView.sticks);
    if (!step.isActive || !arm->canControl || !arm->IsActiveAndEnabled()) return true;
    const bool held = part->Parent() == head;
    // A loose part has to be active to be fetched; a held one is carried on regardless.
    if (!held && !part->ActiveInHierarchy()) return true;
    SteerArmToward(rt, hands, *arm, armView.sticks, head->Position(),
                   held ? drop->Position() : part->Position(), rt.DeltaTime(), &detour_);
    return true;
}

}  // namespace bot
