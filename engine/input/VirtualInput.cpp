#include "engine/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine {

void VirtualInput::SetButton(std::string_view name, bool down) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
    if (down && !it->second.raw) it->second.pressedSinceFrame = true;
    it->second.raw = down;
}

namespace {

float Held(float value, float limit) {
    return std::isnan(value) ? 0.0f : std::clamp(value, -limit, limit);
}

}  // namespace

void VirtualInput::SetPointerPosition(const Vec2& position) {
    pointer_ = {Held(position.x, kMaxPointerPosition), Held(position.y, kMaxPointerPosition)};
}

void VirtualInput::SetAxis(std::string_view name, float raw) {
    const bool pointer = name == kPointerX || name == kPointerY;
    const float value = Held(raw, pointer ? kMaxPointerAxis : 1.0f);
    auto it = axes_.find(name);
    if (it == axes_.end()) {
        axes_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

void VirtualInput::ReleaseAll() {
    for (auto& [name, b] : buttons_) b.raw = false;
    for (auto& [name, v] : axes_) v = 0.0f;
}

void VirtualInput::BeginFrame() {
    for (auto& [name, b] : buttons_) {
        const bool wasHeld = b.held;
        // A press and release between two frames still shows as held for one frame.
        const bool nowHeld = b.raw || (b.pressedSinceFrame && !wasHeld);
        b.pressed = nowHeld && !wasHeld;
        b.released = wasHeld && !nowHeld;
        b.held = nowHeld;
        b.pressedSinceFrame = false;
    }
}

bool VirtualInput::GetButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.pressed;
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.released;
}

float VirtualInput::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) {
    return Runtime::Current().Input().GetButton(name);
}
bool Input::GetButtonDown(std::string_view name) {
    return Runtime::Current().Input().GetButtonDown(name);
}
bool Input::GetButtonUp(std::string_view name) {
    return Runtime::Current().Input().GetButtonUp(name);
}
float Input::GetAxis(std::string_view name) {
    return Runtime::Current().Input().GetAxis(name);
}
Vec2 Input::PointerPosition() {
    return Runtime::Current().Input().PointerPosition();
}
bool Input::PointerHeld() {
    return Runtime::Current().Input().PointerHeld();
}
bool Input::PointerPressed() {
    return Runtime::Current().Input().PointerPressed();
}
bool Input::PointerReleased() {
    return Runtime::Current().Input().PointerReleased();
}
bool Input::EscapePressed() {
    return Runtime::Current().Input().EscapePressed();
}

}  // namespace engine
