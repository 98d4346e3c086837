#include "bot/WeldingPlayer.h"

#include "bot/ArmSteering.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CraneControls.h"
#include "game/machines/RobotTriggerScript.h"

namespace bot {
namespace {

bool Driving(const game::CraneControls* arm) {
    return arm != nullptr && arm->canControl && arm->IsActiveAndEnabled();
}

}  // namespace

bool WeldingPlayer::Bind(engine::Runtime& rt) {
    game::GamePlayManager* manager = game::GamePlayManager::Instance();
    manager_ = manager;
    arm_ = nullptr;
    head_ = nullptr;
    weldButton_ = nullptr;
    weld_ = ControlRef();
    sticks_ = ArmSticks();
    points_.clear();
    armDriving_ = false;
    if (manager == nullptr) return false;

    game::CraneControls* arm = manager->gpItems.roboticArm.Get();
    arm_ = arm;
    armDriving_ = Driving(arm);
    if (arm != nullptr) {
        sticks_ = ArmSticks::Find(rt, *arm);
        if (auto* head = arm->Owner().GetComponentInChildren<game::RobotTriggerScript>())
            head_ = &head->Owner();
    }
    engine::SceneObject* button = manager->uiItems.weldingButton.Get();
    weldButton_ = button;
    if (button != nullptr) {
        // The path is the button object's own, whether or not an input button sits on it.
        weld_ = ControlRef(button->GetComponent<engine::InputButton>());
        weld_.path = button->Path();
    }
    for (game::WeldingParts* w : rt.FindComponents<game::WeldingParts>(true))
        points_.emplace_back(w);
    return arm != nullptr;
}

void WeldingPlayer::HoldWeld(engine::Runtime& rt, Hands& hands, bool hold) {
    if (hold == welding_) return;
    if (weld_.Bound()) hands.Hold(rt, weld_, hold);
    if (!hold) ++weldsSeen_;
    welding_ = hold;
}

void WeldingPlayer::Release(engine::Runtime& rt, Hands& hands) {
    if (!welding_) return;
    if (weld_.Bound()) hands.Hold(rt, weld_, false);
    welding_ = false;
}

bool WeldingPlayer::Play(engine::Runtime& rt, Hands& hands) {
    game::GamePlayManager* manager = manager_.Get();
    if (manager == nullptr || manager != game::GamePlayManager::Instance()) return false;
    game::CraneControls* arm = manager->gpItems.roboticArm.Get();
    engine::SceneObject* weldButton = manager->uiItems.weldingButton.Get();
    if (arm != arm_.Get() || weldButton != weldButton_.Get()) return false;
    const bool driving = Driving(arm);
    if (driving != armDriving_) {
        // Control handed to the arm, or taken from it: look again, but only on gaining it.
        armDriving_ = driving;
        if (driving) return false;
    }

    game::WeldingParts* target = nullptr;
    if (driving) {
        for (const auto& ref : points_) {
            game::WeldingParts* w = ref.Get();
            if (w == nullptr) return false;  // a weld point went away: look again
            if (w->IsActiveAndEnabled()) {
                target = w;
                break;
            }
        }
    }

    // With a weld point waiting and the torch on it, hold the weld button while it is shown,
    // until the point is done. A screen may show the button before the torch arrives.
    const engine::SceneObject* head = head_.Get();
    constexpr float kOnPoint = 0.28f;  // inside the touching distance of the torch and a point
    const bool onPoint = target != nullptr && head != nullptr &&
                         glm::distance(head->Position(), target->Owner().Position()) < kOnPoint;
    HoldWeld(rt, hands, onPoint && weldButton != nullptr && weldButton->ActiveInHierarchy());

    if (!driving) return true;
    CentreArmSticks(rt, hands, sticks_);
    if (welding_ || target == nullptr || head == nullptr) return true;

    SteerArmToward(rt, hands, *arm, sticks_, head->Position(), target->Owner().Position(),
                   1.0f / 60.0f, &detour_);
    return true;
}

}  // namespace bot
