#pragma once

#include <string>

#include "bot/AreaPlayer.h"
#include "engine/core/Ref.h"

namespace game {
class Level3;
}

namespace bot {

/// Paints: picks a colour on the paint station's colour picker, then holds the on-screen paint
/// button until the last paint arm is done.
class PaintPlayer : public AreaPlayer {
public:
    /// Finds the running paint level, its colour picker and its paint button.
    bool Bind(engine::Runtime& rt) override;
    /// Picks the colour once, then holds the button while an arm is left to paint.
    bool Play(engine::Runtime& rt, engine::VirtualInput& input) override;
    /// Lets go of the paint button.
    void Release(engine::Runtime& rt) override;

private:
    void Hold(engine::Runtime& rt, bool hold);

    engine::Ref<game::Level3> level_;
    std::string pickerPath_;
    std::string buttonPath_;
    bool picked_ = false;
    bool holding_ = false;
};

}  // namespace bot
