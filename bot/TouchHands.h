#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bot/Hands.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"

namespace bot {

/// Where the touch bot's fingers land: the screen of a headless run, or a window. Positions
/// are pixels of the screen's layout (origin at the bottom-left corner, y up). Each finger has
/// an id of its own, so several can be down at once.
class TouchScreen {
public:
    virtual ~TouchScreen() = default;

    /// The layout of the screen as it is now.
    virtual engine::UiLayout Layout() const = 0;
    virtual void Down(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) = 0;
    virtual void Move(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) = 0;
    virtual void Up(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) = 0;
    /// Whether some finger holds `control` now.
    virtual bool Holds(const engine::UIControl& control) const = 0;
};

/// The screen of a run with no window: the fingers go straight to a ScreenPointer (owned by
/// the caller) on a layout of a fixed size, 1280x720 unless told.
class PointerScreen : public TouchScreen {
public:
    explicit PointerScreen(engine::ScreenPointer& pointer,
                           engine::Vec2 size = engine::UiLayout::kReferenceSize)
        : pointer_(pointer), layout_(size) {}

    engine::UiLayout Layout() const override { return layout_; }
    void Down(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override {
        pointer_.Down(rt, layout_, finger, at);
    }
    void Move(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override {
        pointer_.Move(rt, layout_, finger, at);
    }
    void Up(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override {
        pointer_.Up(rt, layout_, finger, at);
    }
    bool Holds(const engine::UIControl& control) const override { return pointer_.Holds(control); }

private:
    engine::ScreenPointer& pointer_;
    engine::UiLayout layout_;
};

/// Hands that touch the screen and nothing else: every act is a press, a drag or a release of
/// a finger at a screen position, hit-tested by engine::ControlAt, so they reach only what is
/// shown, takes the pointer and is not covered. A stick and a held button each keep a finger
/// of their own down (several at once); clicks, slider moves and colour picks are a tap.
///
/// Before it presses, it checks that a press at the point reaches that very control (the
/// centre first; a button partly covered is tapped where it shows). What it cannot reach it
/// tries again each frame the player still wants it; once a control has stayed out of reach
/// for kPatienceFrames, it gives up with a line saying what it looked for, where, and what
/// was in the way (Failure), and logs it as an error.
class TouchHands : public Hands {
public:
    explicit TouchHands(TouchScreen& screen) : screen_(screen) {}

    void EndFrame(engine::Runtime& rt) override;
    void SetAxis(engine::Runtime& rt, const StickAxis& axis, float value) override;
    void Hold(engine::Runtime& rt, const ControlRef& button, bool held) override;
    bool Click(engine::Runtime& rt, const ControlRef& button) override;
    bool SetSlider(engine::Runtime& rt, const ControlRef& slider, float value) override;
    bool PickColor(engine::Runtime& rt, const ControlRef& picker,
                   const engine::Vec4& colour) override;
    /// Lifts every finger at once.
    void LetGo(engine::Runtime& rt) override;
    const std::string& Failure() const override { return failure_; }

    /// Frames a control the bot needs may stay out of reach before it gives up: long enough to
    /// wait out a full-screen ad until its close control shows and is clicked, and a fade.
    static constexpr std::uint64_t kPatienceFrames = 600;
    /// A control not wanted for this many frames starts its wait afresh when wanted again.
    static constexpr std::uint64_t kForgetFrames = 120;

    /// Fingers put down so far (each press of a stick or button, each tap).
    std::uint64_t Presses() const { return presses_; }
    /// Where a finger goes on a stick's rectangle to push it to `value` (each axis -1 to 1);
    /// a full push goes a little past the rim, so that the stick reads full.
    static engine::Vec2 StickPoint(const engine::PixelRect& rect, engine::Vec2 value);

private:
    struct Stick {
        ControlRef stick;
        engine::Vec2 wanted{0, 0};
        std::int64_t finger = 0;  // 0: no finger on it
        engine::Vec2 at{0, 0};
    };
    struct Held {
        ControlRef button;
        bool wanted = false;
        std::int64_t finger = 0;
        engine::Vec2 at{0, 0};
    };
    struct Wait {
        std::string path;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };

    /// A point inside `control` where a press reaches it; false with the reason otherwise
    /// (and the centre in `point`).
    bool PointOn(engine::Runtime& rt, const engine::UiLayout& layout,
                 const engine::UIControl& control, engine::Vec2* point, std::string* why) const;
    /// Whether a press at `point` reaches `control` and it takes it; the reason otherwise.
    bool Reaches(engine::Runtime& rt, const engine::UiLayout& layout,
                 const engine::UIControl& control, engine::Vec2 point, std::string* why) const;
    /// Why a control that is gone or hidden cannot be pressed at all; empty when it can be.
    static std::string Unusable(const engine::UIControl* control);
    /// Puts `finger` down at `at`; whether the screen then holds `control` with it.
    bool Press(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at,
               const engine::UIControl& control);
    /// A press and a release at `at`; whether the press reached `control`.
    bool Tap(engine::Runtime& rt, engine::Vec2 at, const engine::UIControl& control);
    std::int64_t NewFinger() { return ++lastFinger_; }
    /// Notes that `what` (an object path) was wanted and out of reach this frame; gives up once
    /// it has been so for kPatienceFrames.
    void Missed(engine::Runtime& rt, const std::string& what, const char* kind,
                const std::string& purpose, engine::Vec2 at, const std::string& why);
    void Reached(const ControlRef& what);
    void Lift(engine::Runtime& rt, std::int64_t& finger, engine::Vec2 at);
    void KeepSticks(engine::Runtime& rt);
    void KeepHeld(engine::Runtime& rt);

    TouchScreen& screen_;
    std::vector<Stick> sticks_;
    std::vector<Held> held_;
    std::vector<Wait> waits_;
    std::int64_t lastFinger_ = 0;
    std::uint64_t presses_ = 0;
    std::string failure_;
};

}  // namespace bot
