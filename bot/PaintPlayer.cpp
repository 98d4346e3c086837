#include "bot/PaintPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level3.h"

namespace bot {
namespace {

// A deep racing red.
const engine::Vec4 kPaint(0.78f, 0.06f, 0.08f, 1.0f);
// The picker's colour before anyone chose one (its start colour).
const engine::Vec4 kUntouched(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

bool PaintPlayer::Bind(engine::Runtime& rt) {
    level_ = nullptr;
    picker_ = ControlRef();
    button_ = ControlRef();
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
    picker_ = ControlRef(picker);
    button_ = ControlRef(input);
    return true;
}

void PaintPlayer::Hold(engine::Runtime& rt, Hands& hands, bool hold) {
    if (hold == holding_) return;
    hands.Hold(rt, button_, hold);
    holding_ = hold;
}

void PaintPlayer::Release(engine::Runtime& rt, Hands& hands) {
    if (holding_ && button_.Bound()) hands.Hold(rt, button_, false);
    holding_ = false;
}

bool PaintPlayer::Play(engine::Runtime& rt, Hands& hands) {
    const game::Level3* level = level_.Get();
    if (level == nullptr) return false;
    if (!level->IsActiveAndEnabled()) return true;
    if (!picked_) {
        // A colour the player already chose is kept; otherwise the bot picks once the picker
        // is on screen (the level shows it on start).
        const engine::ColorPicker* picker = dynamic_cast<const engine::ColorPicker*>(picker_.Get());
        picked_ = (picker != nullptr && picker->Color() != kUntouched) ||
                  hands.PickColor(rt, picker_, kPaint);
        return true;
    }
    Hold(rt, hands, static_cast<std::size_t>(level->armCount) < level->roticArms.size());
    return true;
}

}  // namespace bot
