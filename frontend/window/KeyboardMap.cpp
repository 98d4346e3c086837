/*
 * Turns the window's key events into virtual input buttons and axes, once a frame. Build lays out
 * the key tables from the defaults or the stored bindings, KeyChanged gathers what is down and
 * what was tapped, and Apply sets these against the tables and writes the outcome to the runtime's
 * input. Buttons are written on a change or a tap and axes while pushed or just let go, so resting
 * keys leave the on-screen controls that share those names alone. A key event counts in the next
 * Apply, which uses up the taps.
 */
#include "frontend/window/KeyboardMap.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "content/GamePlayScene.h"
#include "content/SettingsScreen.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace frontend {

// Several on-screen buttons may carry the same name; one pressed is enough.
bool KeyboardMap::OnScreenButtonHolds(engine::Runtime& rt, const std::string& button) {
    for (engine::InputButton* b : rt.FindComponents<engine::InputButton>()) {
        if (b->buttonName == button && b->Pressed()) return true;
    }
    return false;
}

// The first active joystick off centre on this axis wins. A centred one is passed over, so it
// cannot hide another that is being pushed.
float KeyboardMap::OnScreenAxis(engine::Runtime& rt, const std::string& axis) {
    for (engine::Joystick* j : rt.FindComponents<engine::Joystick>()) {
        if (!j->IsActiveAndEnabled()) continue;
        if (j->horizontalAxis == axis && j->Stick().x != 0.0f) return j->Stick().x;
        if (j->verticalAxis == axis && j->Stick().y != 0.0f) return j->Stick().y;
    }
    return 0.0f;
}

// Our key codes are the window's scancodes.
static_assert(SDL_SCANCODE_A == engine::keys::kA && SDL_SCANCODE_Z == engine::keys::kZ);
// In scancode order 0 comes after 9, so 1 and 0 are the two ends of the digits.
static_assert(SDL_SCANCODE_1 == engine::keys::k1 && SDL_SCANCODE_0 == engine::keys::k0);
static_assert(SDL_SCANCODE_RETURN == engine::keys::kReturn &&
              SDL_SCANCODE_ESCAPE == engine::keys::kEscape &&
              SDL_SCANCODE_SPACE == engine::keys::kSpace && SDL_SCANCODE_F12 == engine::keys::kF12);
static_assert(SDL_SCANCODE_RIGHT == engine::keys::kRight && SDL_SCANCODE_UP == engine::keys::kUp &&
              SDL_SCANCODE_KP_ENTER == engine::keys::kKeypadEnter &&
              SDL_SCANCODE_LCTRL == engine::keys::kLeftCtrl);

KeyboardMap::KeyboardMap() {
    Build(nullptr);
}

void KeyboardMap::Bind(engine::StoredSettings& settings) {
    Build(&settings);
}

void KeyboardMap::Build(engine::StoredSettings* settings) {
    legendStale_ = true;
    const auto& actions = content::KeyActions();
    std::array<int, std::tuple_size_v<std::decay_t<decltype(actions)>>> key{};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        key[i] =
            settings != nullptr ? content::BoundKey(*settings, actions[i]) : actions[i].defaultKey;
    }
    // Equal keys mean the tables below already fit. On the constructor's call `bound_` is still
    // empty, so the tables get built.
    if (std::equal(bound_.begin(), bound_.end(), key.begin(), key.end())) return;
    bound_.assign(key.begin(), key.end());
    // Gives 0, SDL's unknown scancode, when no action has this input and kind.
    auto keyOf = [&](std::string_view input, content::KeyAction::Kind kind) {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].input == input && actions[i].kind == kind) return key[i];
        }
        return 0;
    };
    auto taken = [&](int code) { return std::find(key.begin(), key.end(), code) != key.end(); };

    using Kind = content::KeyAction::Kind;
    buttons_.clear();
    axes_.clear();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const content::KeyAction& a = actions[i];
        if (a.kind == Kind::Button) {
            buttons_.push_back({key[i], a.input});
        } else if (a.kind == Kind::Negative) {
            // The negative action makes the whole axis entry and looks up its positive partner, so
            // positive actions need no branch of their own.
            axes_.push_back({key[i], keyOf(a.input, Kind::Positive), a.input});
        }
    }
    // If the player binds Return to another action, only the keypad's Enter is added here, so one
    // press does not do two things.
    for (int extra : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
        if (!taken(extra)) buttons_.push_back({extra, "Fire2"});
    }
    buttons_.push_back({SDL_SCANCODE_ESCAPE, std::string(engine::VirtualInput::kEscape)});

    // Each drive button gets two keys, one from each arm joystick, and either is enough to hold
    // it. They come from the current bindings, so rebinding an arm key moves the steering or
    // pedals with it.
    const std::string left(vehicle::kSteerLeftButton);
    const std::string right(vehicle::kSteerRightButton);
    const std::string accelerate(vehicle::kAccelerateButton);
    const std::string brake(vehicle::kBrakeButton);
    driveKeys_ = {
        {keyOf(content::axes::kArmBase, Kind::Negative), left},
        {keyOf(content::axes::kThirdArm, Kind::Negative), left},
        {keyOf(content::axes::kArmBase, Kind::Positive), right},
        {keyOf(content::axes::kThirdArm, Kind::Positive), right},
        {keyOf(content::axes::kFirstArm, Kind::Positive), accelerate},
        {keyOf(content::axes::kSecondArm, Kind::Positive), accelerate},
        {keyOf(content::axes::kFirstArm, Kind::Negative), brake},
        {keyOf(content::axes::kSecondArm, Kind::Negative), brake},
    };
}

bool KeyboardMap::IsDriveKey(int scancode) const {
    for (const ButtonKey& k : driveKeys_) {
        if (k.scancode == scancode) return true;
    }
    return false;
}

// Both are sets, so a repeated down event adds nothing. Going up leaves the tap in place, which is
// how a press shorter than a frame still reaches Apply.
void KeyboardMap::KeyChanged(int scancode, bool down) {
    if (down) {
        down_.insert(scancode);
        taps_.insert(scancode);
    } else {
        down_.erase(scancode);
    }
}

void KeyboardMap::Publish(engine::KeyLegend& legend) const {
    // Named as the settings screen names them.
    const auto name = [](int scancode) { return engine::keys::Name(scancode); };
    using Way = engine::KeyLegend::Way;
    legend.Clear();
    for (const ButtonKey& k : buttons_) legend.Add(k.button, Way::Button, name(k.scancode));
    for (const AxisKeys& k : axes_) {
        legend.Add(k.axis, Way::Negative, name(k.negative));
        legend.Add(k.axis, Way::Positive, name(k.positive));
    }
    for (const ButtonKey& k : driveKeys_) legend.Add(k.button, Way::Button, name(k.scancode));
}

void KeyboardMap::Apply(engine::Runtime& rt) {
    engine::VirtualInput& input = rt.Input();
    if (legendStale_) {
        Publish(input.Legend());
        legendStale_ = false;
    }

    // While a car has control its drive keys drive it, and the arm axes on those keys rest.
    const bool driving = vehicle::CarController::AnyInControl(rt);
    // Filled in place each frame: once every name is in, nothing more is allocated.
    std::map<std::string, std::pair<bool, bool>>& buttons = frameButtons_;
    // Names stay in the map from frame to frame, so their states must be cleared first, or a
    // button once held would stay held.
    for (auto& [name, state] : buttons) state = {false, false};
    for (const ButtonKey& k : buttons_) {
        auto& [held, tapped] = buttons[k.button];
        held = held || IsDown(k.scancode);
        tapped = tapped || taps_.count(k.scancode) != 0;
    }
    // Without a car in control these count as up, so a drive button still held when control ends
    // is let go in the loop below.
    for (const ButtonKey& k : driveKeys_) {
        auto& [held, tapped] = buttons[k.button];
        held = held || (driving && IsDown(k.scancode));
        tapped = tapped || (driving && taps_.count(k.scancode) != 0);
    }
    // Cleared only now, because both loops above read the taps.
    taps_.clear();
    for (const auto& [name, state] : buttons) {
        const auto [held, tapped] = state;
        bool& last = lastButtons_[name];
        if (tapped && !held && !last) {
            // Down and up between two frames: the frame still sees one press.
            input.SetButton(name, true);
            // `last` stays false, so the next frame does not see a second release.
            input.SetButton(name, OnScreenButtonHolds(rt, name));
            continue;
        }
        // Nothing is written while the state stays the same; an idle key would otherwise cancel a
        // button held on screen.
        if (held == last) continue;
        last = held;
        input.SetButton(name, held || OnScreenButtonHolds(rt, name));
    }

    for (const AxisKeys& k : axes_) {
        // One drive key among the two is enough to rest the whole axis.
        const bool drives = driving && (IsDriveKey(k.positive) || IsDriveKey(k.negative));
        // Opposite keys held together cancel out: 1 - 1 = 0.
        const float value =
            drives ? 0.0f : (IsDown(k.positive) ? 1.0f : 0.0f) - (IsDown(k.negative) ? 1.0f : 0.0f);
        float& last = lastAxes_[k.axis];
        if (value != 0.0f) {
            // A pushed axis is written every frame, over whatever a joystick has set. On return to
            // 0 it is written just once: after D goes up, value is 0 and last is 1, so the axis
            // takes the joystick's value or 0, and from then on the keys leave it alone.
            input.SetAxis(k.axis, value);
        } else if (last != 0.0f) {
            input.SetAxis(k.axis, OnScreenAxis(rt, k.axis));
        }
        last = value;
    }
}

}  // namespace frontend
