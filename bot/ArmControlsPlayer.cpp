/*
 * Counts consecutive frames in which the toggle is clickable while its active panel is transparent
 * or not interactable, and clicks at kLookFrames; any other frame restarts the count.
 */
#include "bot/ArmControlsPlayer.h"

#include "content/GameplayScreen.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"

namespace bot {
namespace {

// A player looks at the screen a moment before reaching for the toggle.
constexpr int kLookFrames = 30;

}  // namespace

bool ArmControlsPlayer::Bind(engine::Runtime& rt) {
    // Cleared first, so a failed bind leaves no reference from an earlier scene.
    panel_ = nullptr;
    toggle_ = ControlRef();
    hiddenFrames_ = 0;
    const game::GamePlayManager* manager = game::GamePlayManager::Instance();
    if (manager == nullptr) return false;
    panel_ = manager->uiItems.roboticArmsControls.Get();
    toggle_ = ControlRef::At<engine::Button>(rt, content::paths::kArmControlsToggle);
    return panel_ && toggle_.Get() != nullptr;
}

bool ArmControlsPlayer::Play(engine::Runtime& rt, Hands& hands) {
    const engine::PanelGroup* panel = panel_.Get();
    // The cast holds because Bind looks the toggle up as an engine::Button.
    const auto* toggle = static_cast<const engine::Button*>(toggle_.Get());
    if (panel == nullptr || toggle == nullptr) return false;
    const bool switchedOff = panel->Owner().ActiveInHierarchy() &&
                             (panel->alpha <= 0.0f || !panel->interactable) &&
                             toggle->IsActiveAndEnabled() && toggle->interactable;
    hiddenFrames_ = switchedOff ? hiddenFrames_ + 1 : 0;
    if (hiddenFrames_ < kLookFrames) return true;
    // The 30th such frame clicks; if the panel stays off, another 30 pass before the next click.
    hiddenFrames_ = 0;
    hands.Click(rt, toggle_);
    return true;
}

}  // namespace bot
