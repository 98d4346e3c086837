/*
 * Keeps raw input by name and turns button state into per-frame edges. Sources call the setters at
 * any time; BeginFrame then latches held, pressed and released, and the button getters answer from
 * that latch until the next BeginFrame. Axes and the pointer are not latched, so readers see a new
 * value at once. The static Input functions forward to the instance of the current Runtime.
 */
#include "engine/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine {

void VirtualInput::SetButton(std::string_view name, bool down) {
    Button& b = buttons_.FindOrAdd(name);
    // Compared before raw is overwritten, so setting the same state again is not reported.
    if (watcher_ != nullptr && b.raw != down) watcher_->ButtonSet(name, down);
    if (down && !b.raw) b.pressedSinceFrame = true;
    b.raw = down;
}

namespace {

float Held(float value, float limit) {
    // std::clamp would hand NaN straight back, so it is caught first; infinities become the limit.
    return std::isnan(value) ? 0.0f : std::clamp(value, -limit, limit);
}

}  // namespace

void VirtualInput::SetPointerPosition(const Vec2& position) {
    const Vec2 held(Held(position.x, kMaxPointerPosition), Held(position.y, kMaxPointerPosition));
    if (watcher_ != nullptr && held != pointer_) watcher_->PointerSet(held);
    pointer_ = held;
}

void VirtualInput::SetAxis(std::string_view name, float raw) {
    const bool pointer = name == kPointerX || name == kPointerY;
    const float value = Held(raw, pointer ? kMaxPointerAxis : 1.0f);
    float& slot = axes_.FindOrAdd(name);
    if (watcher_ != nullptr && slot != value) watcher_->AxisSet(name, value);
    slot = value;
}

void VirtualInput::TypeKey(int code) {
    // The first key wins: later ones are dropped until BeginFrame empties the pending slot.
    if (keyPending_ == 0) keyPending_ = code;
}

void VirtualInput::ReleaseAll() {
    // Clears raw alone, so a button that was held still reports its release at the next
    // BeginFrame.
    buttons_.ForEach([](Button& b) { b.raw = false; });
    axes_.ForEach([](float& v) { v = 0.0f; });
}

void VirtualInput::BeginFrame() {
    keyTyped_ = keyPending_;
    keyPending_ = 0;
    buttons_.ForEach([](Button& b) {
        const bool wasHeld = b.held;
        // A press and release between two frames still shows as held for one frame.
        const bool nowHeld = b.raw || (b.pressedSinceFrame && !wasHeld);
        b.pressed = nowHeld && !wasHeld;
        b.released = wasHeld && !nowHeld;
        b.held = nowHeld;
        b.pressedSinceFrame = false;
    });
}

bool VirtualInput::GetButton(std::string_view name) const {
    // Looking up an unknown name adds no slot; it reads as not held.
    const Button* b = buttons_.Find(name);
    return b != nullptr && b->held;
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
    const Button* b = buttons_.Find(name);
    return b != nullptr && b->pressed;
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
    const Button* b = buttons_.Find(name);
    return b != nullptr && b->released;
}

float VirtualInput::GetAxis(std::string_view name) const {
    const float* v = axes_.Find(name);
    return v == nullptr ? 0.0f : *v;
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
