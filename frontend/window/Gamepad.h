#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenFocus.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/window/KeyboardMap.h"

union SDL_Event;
struct _SDL_GameController;

namespace frontend {

/// The player's game controllers, plugged in or out while the game runs (every one connected
/// acts; the strongest push wins). While a station plays, the two sticks drive the on-screen
/// sticks shown at that moment (the left one the stick further left), the right trigger welds
/// (Fire1) and the left one paints (Fire2), the shoulder buttons move the test bench's sliders
/// (the left one the upper slider, the right one the lower, each sweeping from end to end while
/// held) or steer the car; while a car has control the triggers accelerate and brake instead.
/// Start pauses. On menus and dialogs the cross and the left stick move the focus, A presses
/// it, B goes back (what Escape does).
class SessionRecorder;

class GamepadMap {
public:
    GamepadMap();
    ~GamepadMap();
    GamepadMap(const GamepadMap&) = delete;
    GamepadMap& operator=(const GamepadMap&) = delete;

    /// Opens the controllers connected now; later ones arrive as events. False with the
    /// reason when the system has no controller support (the game goes on without).
    bool Open(std::string* error);

    /// A controller event: one connected or gone, a button down or up. Acts on the focus and
    /// the screen at once, as a key does. Returns true when it moved or pressed the focus (the
    /// window then shows the focus ring).
    bool Event(const SDL_Event& e, engine::Runtime& rt, const engine::UiLayout& layout,
               engine::ScreenFocus& focus);

    /// Feeds the sticks, triggers and shoulder buttons into the game before a frame, after the
    /// keys (a button the pad lets go goes back to the keys and the on-screen controls).
    /// `controls` are the live controls of the last frame (the window's FrameScene).
    void Apply(engine::Runtime& rt, const engine::UiLayout& layout, engine::ScreenFocus& focus,
               const std::vector<engine::UIControl*>& controls, const KeyboardMap& keys,
               const engine::ScreenPointer& pointer, float seconds);

    /// Tells `recorder` (or nobody) what the pad does to the screen besides the virtual input
    /// and the focus: the on-screen sticks and sliders it moves, the pauses it asks for.
    void Record(SessionRecorder* recorder) { recorder_ = recorder; }

    /// How many controllers are connected.
    std::size_t Connected() const { return pads_.size(); }
    /// Whether the left stick's flick moved the focus in the last Apply.
    bool MovedFocus() const { return movedFocus_; }

    /// Stick positions inside this are read as the stick at rest.
    static constexpr float kDeadZone = 0.2f;

private:
    struct Held {
        std::string name;
        bool held = false;
    };
    // One virtual-input button the pad holds or not; a button let go goes back to the keys.
    void Hold(engine::Runtime& rt, const KeyboardMap& keys, Held& button, bool held);
    void LetGoOfPlay(engine::Runtime& rt, const KeyboardMap& keys);
    void DriveSticks(const engine::UiLayout& layout, engine::Runtime& rt,
                     const std::vector<engine::UIControl*>& controls,
                     const engine::ScreenPointer& pointer, engine::Vec2 left, engine::Vec2 right);
    void MoveSliders(engine::Runtime& rt, const engine::UiLayout& layout,
                     const std::vector<engine::UIControl*>& controls, bool upper, bool lower,
                     float seconds);
    float Axis(int axis) const;
    bool Button(int button) const;
    void Close(std::int32_t instance);

    // The stick or slider moved, for the recording.
    void SetStick(engine::Joystick& stick, engine::Vec2 value);
    void SetSlider(engine::Slider& slider, float value);
    void Pause(engine::Runtime& rt);

    SessionRecorder* recorder_ = nullptr;
    std::vector<_SDL_GameController*> pads_;
    bool escapeHeld_ = false;  // B down and not taken by a back button: the Escape button
    Held escape_{"Escape"};
    Held fire1_{"Fire1"};
    Held fire2_{"Fire2"};
    Held steerLeft_;
    Held steerRight_;
    Held accelerate_;
    Held brake_;

    // The on-screen sticks shown, with the frame each came into view; the pad drives the two
    // that came last.
    struct Shown {
        engine::Ref<engine::Joystick> stick;
        std::uint64_t since = 0;
        bool seen = false;
    };
    std::array<Shown, 8> shown_{};
    std::array<engine::Ref<engine::Joystick>, 2> driven_{};  // left, right: what the pad moved
    struct Sweep {
        engine::Ref<engine::Slider> slider;
        float direction = 1.0f;
    };
    std::array<Sweep, 2> sweeps_{};
    bool rightTrigger_ = false;
    bool leftTrigger_ = false;
    bool flickArmed_ = true;
    bool movedFocus_ = false;
};

}  // namespace frontend
