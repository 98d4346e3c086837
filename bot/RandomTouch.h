#pragma once

#include <array>
#include <iosfwd>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/ScreenPointer.h"

namespace engine {
class Runtime;
class UIControl;
}  // namespace engine

namespace bot {

/// A restless hand on the touch screen: seeded random presses, holds, drags and releases of up
/// to three fingers at once, at window positions of a 1280x720 screen. Most presses land on a
/// control that is shown and not covered (so the machines really move), the rest anywhere.
/// Everything goes through engine::ScreenPointer, the window's own routing and hit test: it
/// reaches only what a finger could, and never sets the virtual input itself.
class RandomTouch {
public:
    static constexpr int kFingers = 3;

    explicit RandomTouch(std::uint64_t seed);

    /// Paths of controls never pressed: a press that would land on one is not made. The hunt
    /// keeps a player in the station with it (the buttons that leave it for the menu).
    void Avoid(std::vector<std::string> paths) { avoid_ = std::move(paths); }

    /// Where to write a line for each press (what it hit) and release; null for none.
    void Trace(std::ostream* out) { trace_ = out; }

    /// Decides this frame's touches; runs before each frame.
    void BeforeFrame(engine::Runtime& rt);
    /// Lifts every finger where it is, as a player taking the hands off the screen.
    void LiftAll(engine::Runtime& rt);

    /// Presses made so far, and how many of them landed on a control.
    std::uint64_t Presses() const { return presses_; }
    std::uint64_t PressesOnControls() const { return onControls_; }

private:
    enum class Gesture { Tap, Hold, Drag, Sweep };
    struct Finger {
        bool down = false;
        Gesture gesture = Gesture::Tap;
        int framesLeft = 0;
        engine::Vec2 position{0, 0};
        engine::Vec2 velocity{0, 0};
    };

    std::uint64_t Next();
    /// Uniform in [0, 1).
    float Unit();
    /// Uniform in [lo, hi].
    int Between(int lo, int hi);
    float Between(float lo, float hi);

    /// The controls a press can reach now: shown, interactable, topmost at their centre.
    void GatherTargets(engine::Runtime& rt);
    void Press(engine::Runtime& rt, int finger);
    void Step(engine::Runtime& rt, int finger);

    std::uint64_t state_;
    engine::UiLayout layout_;
    engine::ScreenPointer pointer_;
    std::array<Finger, kFingers> fingers_{};
    std::vector<engine::UIControl*> targets_;
    std::vector<std::string> avoid_;
    std::ostream* trace_ = nullptr;
    std::uint64_t frame_ = 0;
    std::uint64_t presses_ = 0;
    std::uint64_t onControls_ = 0;
};

}  // namespace bot
