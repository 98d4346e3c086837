#pragma once

#include "bot/AreaPlayer.h"
#include "bot/Hands.h"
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
    bool Play(engine::Runtime& rt, Hands& hands) override;
    /// Lets go of the paint button.
    void Release(engine::Runtime& rt, Hands& hands) override;

private:
    void Hold(engine::Runtime& rt, Hands& hands, bool hold);

    engine::Ref<game::Level3> level_;
    ControlRef picker_;
    ControlRef button_;
    bool picked_ = false;
    bool holding_ = false;
};

}  // namespace bot
