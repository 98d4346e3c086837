#include "frontend/window/KeyboardMap.h"

#include <SDL.h>

#include "content/GamePlayScene.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace frontend {

bool KeyboardMap::OnScreenButtonHolds(engine::Runtime& rt, const std::string& button) {
    for (engine::InputButton* b : rt.FindComponents<engine::InputButton>()) {
        if (b->buttonName == button && b->Pressed()) return true;
    }
    return false;
}

float KeyboardMap::OnScreenAxis(engine::Runtime& rt, const std::string& axis) {
    for (engine::Joystick* j : rt.FindComponents<engine::Joystick>()) {
        if (!j->IsActiveAndEnabled()) continue;
        if (j->horizontalAxis == axis && j->Stick().x != 0.0f) return j->Stick().x;
        if (j->verticalAxis == axis && j->Stick().y != 0.0f) return j->Stick().y;
    }
    return 0.0f;
}

KeyboardMap::KeyboardMap() {
    buttons_ = {
        {SDL_SCANCODE_SPACE, "Fire1"},
        {SDL_SCANCODE_P, "Fire2"},
        {SDL_SCANCODE_RETURN, "Fire2"},
        {SDL_SCANCODE_KP_ENTER, "Fire2"},
        {SDL_SCANCODE_ESCAPE, std::string(engine::VirtualInput::kEscape)},
    };
    axes_ = {
        {SDL_SCANCODE_A, SDL_SCANCODE_D, content::axes::kArmBase},
        {SDL_SCANCODE_S, SDL_SCANCODE_W, content::axes::kFirstArm},
        {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, content::axes::kThirdArm},
        {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, content::axes::kSecondArm},
        {SDL_SCANCODE_J, SDL_SCANCODE_L, content::axes::kLifterTurn},
        {SDL_SCANCODE_K, SDL_SCANCODE_I, content::axes::kLifterHoist},
        {SDL_SCANCODE_F, SDL_SCANCODE_H, content::axes::kLifterTravelX},
        {SDL_SCANCODE_G, SDL_SCANCODE_T, content::axes::kLifterTravelZ},
    };
    const std::string left(vehicle::kSteerLeftButton);
    const std::string right(vehicle::kSteerRightButton);
    const std::string accelerate(vehicle::kAccelerateButton);
    const std::string brake(vehicle::kBrakeButton);
    driveKeys_ = {
        {SDL_SCANCODE_A, left},      {SDL_SCANCODE_LEFT, left},    {SDL_SCANCODE_D, right},
        {SDL_SCANCODE_RIGHT, right}, {SDL_SCANCODE_W, accelerate}, {SDL_SCANCODE_UP, accelerate},
        {SDL_SCANCODE_S, brake},     {SDL_SCANCODE_DOWN, brake},
    };
}

bool KeyboardMap::IsDriveKey(int scancode) const {
    for (const ButtonKey& k : driveKeys_) {
        if (k.scancode == scancode) return true;
    }
    return false;
}

void KeyboardMap::KeyChanged(int scancode, bool down) {
    if (down) {
        down_.insert(scancode);
        taps_.insert(scancode);
    } else {
        down_.erase(scancode);
    }
}

void KeyboardMap::Apply(engine::Runtime& rt) {
    engine::VirtualInput& input = rt.Input();

    // While a car has control its drive keys drive it, and the arm axes on those keys rest.
    const bool driving = vehicle::CarController::AnyInControl(rt);
    // Filled in place each frame: once every name is in, nothing more is allocated.
    std::map<std::string, std::pair<bool, bool>>& buttons = frameButtons_;
    for (auto& [name, state] : buttons) state = {false, false};
    for (const ButtonKey& k : buttons_) {
        auto& [held, tapped] = buttons[k.button];
        held = held || IsDown(k.scancode);
        tapped = tapped || taps_.count(k.scancode) != 0;
    }
    for (const ButtonKey& k : driveKeys_) {
        auto& [held, tapped] = buttons[k.button];
        held = held || (driving && IsDown(k.scancode));
        tapped = tapped || (driving && taps_.count(k.scancode) != 0);
    }
    taps_.clear();
    for (const auto& [name, state] : buttons) {
        const auto [held, tapped] = state;
        bool& last = lastButtons_[name];
        if (tapped && !held && !last) {
            // Down and up between two frames: the frame still sees one press.
            input.SetButton(name, true);
            input.SetButton(name, OnScreenButtonHolds(rt, name));
            continue;
        }
        if (held == last) continue;
        last = held;
        input.SetButton(name, held || OnScreenButtonHolds(rt, name));
    }

    for (const AxisKeys& k : axes_) {
        const bool drives = driving && (IsDriveKey(k.positive) || IsDriveKey(k.negative));
        const float value =
            drives ? 0.0f : (IsDown(k.positive) ? 1.0f : 0.0f) - (IsDown(k.negative) ? 1.0f : 0.0f);
        float& last = lastAxes_[k.axis];
        if (value != 0.0f) {
            input.SetAxis(k.axis, value);
        } else if (last != 0.0f) {
            input.SetAxis(k.axis, OnScreenAxis(rt, k.axis));
        }
        last = value;
    }
}

}  // namespace frontend
