#include "bot/BenchPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level6.h"

namespace bot {
namespace {

// A player takes a moment between two slider moves.
constexpr int kFramesPerMove = 12;
// Each slider goes up in this many steps, from a third of its range to the top.
constexpr int kSteps = 9;

}  // namespace

bool BenchPlayer::Bind(engine::Runtime& rt) {
    level_ = nullptr;
    frames_ = 0;
    moves_ = 0;
    // The level's object is inactive until the gameplay manager starts it: look at them all.
    game::Level6* level = rt.FindComponent<game::Level6>(true);
    if (level == nullptr || !level->fuelSlider || !level->airSlider) return false;
    level_ = level;
    fuel_ = ControlRef(level->fuelSlider.Get());
    air_ = ControlRef(level->airSlider.Get());
    return true;
}

bool BenchPlayer::Play(engine::Runtime& rt, Hands& hands) {
    const game::Level6* level = level_.Get();
    if (level == nullptr) return false;
    if (!level->IsActiveAndEnabled() || level->isGameover) return true;
    const engine::Slider* fuel = level->fuelSlider.Get();
    const engine::Slider* air = level->airSlider.Get();
    if (fuel == nullptr || air == nullptr) return false;
    if (++frames_ < kFramesPerMove) return true;
    frames_ = 0;
    const bool moveFuel = moves_ % 2 == 0;
    const engine::Slider& slider = moveFuel ? *fuel : *air;
    const int step = moves_ / 2 % kSteps + 1;
    const float t = 1.0f / 3.0f + (2.0f / 3.0f) * static_cast<float>(step) / kSteps;
    float value = slider.Min() + (slider.Max() - slider.Min()) * t;
    // A move that changes nothing is no move: nudge it off the present value.
    if (value == slider.Value()) value -= 0.01f * (slider.Max() - slider.Min());
    hands.SetSlider(rt, moveFuel ? fuel_ : air_, value);
    ++moves_;
    return true;
}

}  // namespace bot
