/*
 * Turns SDL game controller input into what the keys and the screen controls would do. Event
 * handles connections and button presses at once, acting on the focus or pausing, while Apply
 * polls sticks, triggers and shoulder buttons before a frame and writes virtual buttons, on-screen
 * sticks and sliders. Whether the focus reports play decides between driving the game and moving
 * the focus. The pad remembers what it has pressed or moved, so that it can release just that when
 * the pad goes, play ends or control changes hands.
 */
#include "frontend/window/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "frontend/headless/SessionRecorder.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace frontend {
namespace {

// A trigger counts as pulled past half way, and as let go below a third: no flutter at the
// threshold.
constexpr float kTriggerDown = 0.5f;
// A pull to 0.4 therefore keeps a trigger down but does not start a press.
constexpr float kTriggerUp = 0.33f;
// A flick of the left stick on a menu: past this it moves the focus once, and again only after
// it came back inside the lower mark.
constexpr float kFlick = 0.6f;
constexpr float kFlickRearm = 0.3f;
// A held shoulder button sweeps its slider from one end to the other in this many seconds.
constexpr float kSweepSeconds = 2.0f;

// A stick's position, y up, with a round dead zone and the rest stretched back to full range.
engine::Vec2 StickOf(float x, float y) {
    // SDL's stick y grows downwards, hence the sign change.
    const engine::Vec2 v(x, -y);
    const float length = glm::length(v);
    // This return also keeps a zero length out of the division below.
    if (length <= GamepadMap::kDeadZone) return {0, 0};
    // A push of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, so movement starts from zero at the edge of
    // the dead zone. The cap is for diagonals, whose raw length can exceed 1.
    const float scaled =
        std::min((length - GamepadMap::kDeadZone) / (1.0f - GamepadMap::kDeadZone), 1.0f);
    return v * (scaled / length);
}

// What a press at the control's centre reaches is the control itself.
bool Uncovered(const engine::Runtime& rt, const engine::UiLayout& layout,
               const engine::UIControl& c) {
    return engine::ControlAt(rt, layout, layout.RectOf(c).Center()) == &c;
}

}  // namespace

GamepadMap::GamepadMap()
    : steerLeft_{std::string(vehicle::kSteerLeftButton)},
      steerRight_{std::string(vehicle::kSteerRightButton)},
      accelerate_{std::string(vehicle::kAccelerateButton)},
      brake_{std::string(vehicle::kBrakeButton)} {}

GamepadMap::~GamepadMap() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

bool GamepadMap::Open(std::string* error) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // Those connected now also arrive as events; opening one twice is caught there.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_FALSE) continue;
        if (SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)) != nullptr) {
            continue;
        }
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) pads_.push_back(pad);
    }
    return true;
}

// Takes an instance id, which stays with a controller while it is connected, unlike the device
// index used for opening. An id that was never opened is ignored.
void GamepadMap::Close(std::int32_t instance) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instance) continue;
        SDL_GameControllerClose(*it);
        pads_.erase(it);
        return;
    }
}

// The value furthest from zero among the pads, with its sign, or 0 without pads. Dividing by 32767
// puts SDL's lowest value, -32768, just past -1, so the result is clamped. Each axis is chosen on
// its own, so x and y of one stick may come from different pads.
float GamepadMap::Axis(int axis) const {
    float strongest = 0.0f;
    for (SDL_GameController* pad : pads_) {
        const float v = std::clamp(static_cast<float>(SDL_GameControllerGetAxis(
                                       pad, static_cast<SDL_GameControllerAxis>(axis))) /
                                       32767.0f,
                                   -1.0f, 1.0f);
        if (std::abs(v) > std::abs(strongest)) strongest = v;
    }
    return strongest;
}

bool GamepadMap::Button(int button) const {
    for (SDL_GameController* pad : pads_) {
        if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)) != 0) {
            return true;
        }
    }
    return false;
}

bool GamepadMap::Event(const SDL_Event& e, engine::Runtime& rt, const engine::UiLayout& layout,
                       engine::ScreenFocus& focus) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event SDL passes a device index; the removal event below carries an
            // instance id.
            const int index = e.cdevice.which;
            if (SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)) !=
                nullptr) {
                return false;
            }
            if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
                pads_.push_back(pad);
            } else {
                engine::Log::Error(std::string("a game controller could not be opened: ") +
                                   SDL_GetError());
            }
            return false;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);
            // With the last pad gone, no button-up event would come to end the hold.
            if (pads_.empty()) escapeHeld_ = false;
            return false;
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) escapeHeld_ = false;
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
            break;
        default:
            return false;
    }
    // A press or a step back can change the screen, so the focus is brought up to date before
    // returning.
    const auto refresh = [&] { focus.Update(rt, layout); };
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
            if (focus.Playing() || !focus.Press(rt)) return false;
            refresh();
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            if (focus.Back(rt)) {
                refresh();
                return true;
            }
            // No way back on this screen: what Escape does (the menu's exit dialog).
            escapeHeld_ = true;
            Pause(rt);
            refresh();
            return false;
        case SDL_CONTROLLER_BUTTON_START:
            if (!focus.Playing()) return false;
            // Going back is tried first; the pause is asked for only if nothing took it. Unlike B,
            // Start does not hold the Escape button down.
            if (!focus.Back(rt)) Pause(rt);
            refresh();
            return false;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return focus.Step(layout, engine::FocusStep::Left);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return focus.Step(layout, engine::FocusStep::Right);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return focus.Step(layout, engine::FocusStep::Up);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return focus.Step(layout, engine::FocusStep::Down);
        default:
            return false;
    }
}

// The recorder is told before the stick moves, by the path of the stick's owner. Moves made by the
// pad go through here and SetSlider, so that a recording contains them.
void GamepadMap::SetStick(engine::Joystick& stick, engine::Vec2 value) {
    if (recorder_ != nullptr) recorder_->Stick(stick.Owner().Path(), value);
    stick.SetStick(value);
}

void GamepadMap::SetSlider(engine::Slider& slider, float value) {
    if (recorder_ != nullptr) recorder_->Slider(slider.Owner().Path(), value);
    slider.SetValue(value);
}

void GamepadMap::Pause(engine::Runtime& rt) {
    // Recorded as the key press it stands for.
    if (recorder_ != nullptr) recorder_->Key("escape");
    content::PauseFromKey(rt);
}

// While held, the button is set again on each call. On release it is written once, and then takes
// the state of the keyboard and the on-screen button: letting go of the trigger while a key still
// holds Fire1 leaves Fire1 down. A button the pad was not holding is not touched, so an idle pad
// cannot release what a key pressed.
void GamepadMap::Hold(engine::Runtime& rt, const KeyboardMap& keys, Held& button, bool held) {
    if (held) {
        rt.Input().SetButton(button.name, true);
        button.held = true;
        return;
    }
    if (!button.held) return;
    button.held = false;
    rt.Input().SetButton(button.name, keys.HoldsButton(button.name) ||
                                          KeyboardMap::OnScreenButtonHolds(rt, button.name));
}

// Releases everything the pad does in play: its buttons, the sticks it moved and the slider
// sweeps. Apply calls it on each frame without play or without pads; after the first such call
// there is nothing left to release. Escape is left out because Apply has already settled it for
// this frame.
void GamepadMap::LetGoOfPlay(engine::Runtime& rt, const KeyboardMap& keys) {
    for (Held* b : {&fire1_, &fire2_, &steerLeft_, &steerRight_, &accelerate_, &brake_}) {
        Hold(rt, keys, *b, false);
    }
    for (auto& driven : driven_) {
        if (engine::Joystick* j = driven.Get()) SetStick(*j, {0, 0});
        driven = nullptr;
    }
    for (Sweep& s : sweeps_) s = Sweep{};
}

// Works in three steps: note which sticks are uncovered and since when, choose at most two and
// assign them to the left and right side, then send the pad's values or a single return to rest.
void GamepadMap::DriveSticks(const engine::UiLayout& layout, engine::Runtime& rt,
                             const std::vector<engine::UIControl*>& controls,
                             const engine::ScreenPointer& pointer, engine::Vec2 left,
                             engine::Vec2 right) {
    // Which on-screen sticks can be worked now, and since when each has been.
    for (Shown& s : shown_) s.seen = false;
    for (engine::UIControl* c : controls) {
        auto* j = dynamic_cast<engine::Joystick*>(c);
        if (j == nullptr || !Uncovered(rt, layout, *j)) continue;
        Shown* slot = nullptr;
        // A stick seen before keeps its slot and with it the frame it appeared. A new one takes an
        // empty slot; if all eight are in use it is passed over.
        for (Shown& s : shown_) {
            if (s.stick.Get() == j) slot = &s;
        }
        if (slot == nullptr) {
            for (Shown& s : shown_) {
                if (s.stick.Get() == nullptr) {
                    slot = &s;
                    s = Shown{j, rt.FrameCount(), false};
                    break;
                }
            }
        }
        if (slot != nullptr) slot->seen = true;
    }
    // The two that came into view last: while control passes from one machine to the next,
    // both machines' sticks may show, and the pad follows the one taking over.
    const Shown* pick[2] = {nullptr, nullptr};
    for (Shown& s : shown_) {
        // Forgetting a stick that is hidden or covered makes it count as newly shown when it
        // returns.
        if (!s.seen) {
            s.stick = nullptr;
            continue;
        }
        // Keeps the two latest, with ties going to the earlier slot. Sticks shown since frames 10,
        // 10 and 500 give the one from 500 and the first from 10.
        if (pick[0] == nullptr || s.since > pick[0]->since) {
            pick[1] = pick[0];
            pick[0] = &s;
        } else if (pick[1] == nullptr || s.since > pick[1]->since) {
            pick[1] = &s;
        }
    }
    engine::Joystick* target[2] = {nullptr, nullptr};  // left, right
    const float middle = layout.WindowSize().x * 0.5f;
    const auto x = [&](const Shown* s) { return layout.RectOf(*s->stick.Get()).Center().x; };
    // Two sticks are told apart by their x positions, not by the order they appeared in. One alone
    // goes to the side of the window its centre lies on, and the pad's other stick then drives
    // nothing.
    if (pick[0] != nullptr && pick[1] != nullptr) {
        const bool firstLeft = x(pick[0]) <= x(pick[1]);
        target[0] = (firstLeft ? pick[0] : pick[1])->stick.Get();
        target[1] = (firstLeft ? pick[1] : pick[0])->stick.Get();
    } else if (pick[0] != nullptr) {
        target[x(pick[0]) < middle ? 0 : 1] = pick[0]->stick.Get();
    }

    const engine::Vec2 value[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
        engine::Joystick* was = driven_[side].Get();
        // A stick the pad was pushing that is no longer its target is centred first, or it would
        // keep the last push.
        if (was != nullptr && was != target[side]) {
            SetStick(*was, {0, 0});
            driven_[side] = nullptr;
            was = nullptr;
        }
        engine::Joystick* j = target[side];
        // A stick held by the pointer is left to it. driven_ stays as it was, so the return to
        // rest can still be sent once the pointer lets go.
        if (j == nullptr || pointer.Holds(*j)) continue;
        // Comparing with exact zero works because StickOf returns exactly zero inside the dead
        // zone.
        const bool pushed = value[side].x != 0.0f || value[side].y != 0.0f;
        if (pushed) {
            SetStick(*j, value[side]);
            driven_[side] = j;
        } else if (was != nullptr) {
            // Let go: the stick springs back once, and the keys have it again.
            SetStick(*j, {0, 0});
            driven_[side] = nullptr;
        }
    }
}

// Sweeps the first two usable sliders while their shoulder buttons are held. Each button has its
// own Sweep, whose direction outlasts a release: pressing again goes on the same way until an end
// is reached, the slider changes or play stops.
void GamepadMap::MoveSliders(engine::Runtime& rt, const engine::UiLayout& layout,
                             const std::vector<engine::UIControl*>& controls, bool upper,
                             bool lower, float seconds) {
    engine::Slider* found[2] = {nullptr, nullptr};
    for (engine::UIControl* c : controls) {
        auto* s = dynamic_cast<engine::Slider*>(c);
        if (s == nullptr || !s->interactable || !Uncovered(rt, layout, *s)) continue;
        if (found[0] == nullptr) {
            found[0] = s;
        } else if (found[1] == nullptr) {
            found[1] = s;
        }
    }
    // The layout's y grows upwards, so the larger centre is the upper slider and belongs at index
    // 0.
    if (found[1] != nullptr &&
        layout.RectOf(*found[1]).Center().y > layout.RectOf(*found[0]).Center().y) {
        std::swap(found[0], found[1]);
    }
    // One slider alone: either shoulder button sweeps it.
    if (found[1] == nullptr) found[1] = found[0];
    const bool want[2] = {upper, lower};
    for (int i = 0; i < 2; ++i) {
        engine::Slider* s = found[i];
        Sweep& sweep = sweeps_[i];
        // A slider new to this button starts towards its farther end: one at 0.7 of its range goes
        // down, one at 0.2 goes up.
        if (sweep.slider.Get() != s)
            sweep = Sweep{s, s != nullptr && s->NormalizedValue() >= 0.5f ? -1.0f : 1.0f};
        // With a single slider and both buttons held, the second is skipped; otherwise the slider
        // would be moved twice in one frame.
        if (s == nullptr || !want[i] || (i == 1 && found[1] == found[0] && want[0])) continue;
        const float range = s->Max() - s->Min();
        // For a range of 10 and a 0.016 s frame the step is 10 / 2 * 0.016 = 0.08. Reaching an end
        // stops the value there and turns the sweep round, so a held button runs back and forth.
        float v = s->Value() + sweep.direction * range / kSweepSeconds * seconds;
        if (v >= s->Max()) {
            v = s->Max();
            sweep.direction = -1.0f;
        } else if (v <= s->Min()) {
            v = s->Min();
            sweep.direction = 1.0f;
        }
        SetSlider(*s, v);
    }
}

void GamepadMap::Apply(engine::Runtime& rt, const engine::UiLayout& layout,
                       engine::ScreenFocus& focus, const std::vector<engine::UIControl*>& controls,
                       const KeyboardMap& keys, const engine::ScreenPointer& pointer,
                       float seconds) {
    movedFocus_ = false;
    // Escape is settled before the returns below, so it is also released when no pad is left and
    // works on menus as in play.
    Hold(rt, keys, escape_, escapeHeld_ && !pads_.empty());
    if (pads_.empty() || !focus.Playing()) LetGoOfPlay(rt, keys);
    if (pads_.empty()) return;

    const engine::Vec2 left =
        StickOf(Axis(SDL_CONTROLLER_AXIS_LEFTX), Axis(SDL_CONTROLLER_AXIS_LEFTY));
    const engine::Vec2 right =
        StickOf(Axis(SDL_CONTROLLER_AXIS_RIGHTX), Axis(SDL_CONTROLLER_AXIS_RIGHTY));
    const float rightTrigger = Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    const float leftTrigger = Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    // The previous state picks the threshold. This runs on menus too, so the trigger state is
    // current when play begins.
    rightTrigger_ = rightTrigger > (rightTrigger_ ? kTriggerUp : kTriggerDown);
    leftTrigger_ = leftTrigger > (leftTrigger_ ? kTriggerUp : kTriggerDown);

    if (!focus.Playing()) {
        // On a menu the left stick flicks the focus from button to button.
        const float length = glm::length(left);
        // These marks apply after the dead zone is stretched out: 0.6 here is a raw push of 0.68,
        // and 0.3 is 0.44. Without a focused control the flick is not used up, so the stick stays
        // armed.
        if (length < kFlickRearm) {
            flickArmed_ = true;
        } else if (flickArmed_ && length > kFlick && focus.Focused() != nullptr) {
            flickArmed_ = false;
            const engine::FocusStep step =
                std::abs(left.x) > std::abs(left.y)
                    ? (left.x > 0 ? engine::FocusStep::Right : engine::FocusStep::Left)
                    : (left.y > 0 ? engine::FocusStep::Up : engine::FocusStep::Down);
            movedFocus_ = focus.Step(layout, step);
        }
        return;
    }
    // A stick held over from play does not flick the first menu's focus.
    flickArmed_ = false;

    // While a car has control the triggers are its pedals, as the drive keys replace the arms'.
    const bool driving = vehicle::CarController::AnyInControl(rt);
    DriveSticks(layout, rt, controls, pointer, left, right);
    // Fire and pedal are both updated each frame, so a trigger held while a car takes over lets go
    // of its fire button and presses the pedal in the same frame.
    Hold(rt, keys, fire1_, !driving && rightTrigger_);
    Hold(rt, keys, fire2_, !driving && leftTrigger_);
    Hold(rt, keys, accelerate_, driving && rightTrigger_);
    Hold(rt, keys, brake_, driving && leftTrigger_);
    const bool upper = Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    const bool lower = Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    bool slid = false;
    if (upper || lower) {
        MoveSliders(rt, layout, controls, upper, lower, seconds);
        // MoveSliders stores the slider it found, or none, in the first sweep. That tells whether
        // the shoulder buttons were taken by a slider; if so they do not steer as well.
        slid = sweeps_[0].slider.Get() != nullptr;
    }
    Hold(rt, keys, steerLeft_, driving && !slid && upper);
    Hold(rt, keys, steerRight_, driving && !slid && lower);
}

}  // namespace frontend
