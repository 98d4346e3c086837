#include "bot/PaintPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level3.h"

namespace bot {
namespace {

// A deep racing red.
const engine::Vec4 kPaint(0.78f, 0.06f, 0.08f, 1.0f);

}  // namespace

bool PaintPlayer::Bind(engine::Runtime& rt) {
    level_ = nullptr;
    pickerPath_.clear();
    buttonPath_.clear();
    picked_ = false;
    // The level's object is inactive until the gameplay manager starts it: look at them all.
    game::Level3* level = rt.FindComponent<game::Level3>(true);
    if (level == nullptr) return false;
    engine::ColorPicker* picker = level->colorPicker.Get();
    engine::SceneObject* button = level->paintButton.Get();
    if (picker == nullptr || button == nullptr) return false;
    // The paint button is the on-screen input button on the level's paint-button object.
    auto* input = button->GetComponentInChildren<engine::InputButton>(true);
    if (input == nullptr) return false;
    level_ = level;
    pickerPath_ = picker->Owner().Path();
    buttonPath_ = input->Owner().Path();
    return true;
}

void PaintPlayer::Hold(engine::Runtime& rt, bool hold) {
    if (hold == holding_) return;
    engine::UiEvents::Press(rt, buttonPath_, hold);
    holding_ = hold;
}

void PaintPlayer::Release(engine::Runtime& rt) {
    if (holding_ && !buttonPath_.empty()) engine::UiEvents::Press(rt, buttonPath_, false);
    holding_ = false;
}

bool PaintPlayer::Play(engine::Runtime& rt, engine::VirtualInput& input) {
    const game::Level3* level = level_.Get();
    if (level == nullptr) return false;
    if (!level->IsActiveAndEnabled()) return true;
    if (!picked_) {
        // Picked once the picker is on screen; the level shows it on start.
        picked_ = engine::SetPickerColor(rt, pickerPath_, kPaint) == engine::UiResult::Done;
        return true;
    }
    Hold(rt, static_cast<std::size_t>(level->armCount) < level->roticArms.size());
    return true;
}

}  // namespace bot
