/*
 * Holds the behaviour of the on-screen controls and the way input reaches them by object path. The
 * UiEvents calls here find their control through Locate, which ends in Reachable's walk up the
 * panel groups, and then change it or raise its listeners. InputButton and Joystick pass their
 * state on to the runtime's VirtualInput and let go when disabled. The checks sit in UiEvents: a
 * direct SetValue, SetPressed or SetStick skips them.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"

namespace engine {

float Slider::Clamp(float v) const {
    v = std::clamp(v, min_, max_);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value) {
    const float v = Clamp(value);
    // Compared after clamping, so pushing a slider past the end it already rests on raises
    // nothing.
    if (v == value_) return;
    value_ = v;
    onValueChanged.RaiseFrom(*this, value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
}

void Slider::SetMin(float min) {
    min_ = min;
    // The other bound gives way first, since std::clamp needs min <= max. On a 0 to 1 slider
    // SetMin(3) makes the range 3 to 3, and the SetValue below moves the value to 3 and tells the
    // listeners.
    if (max_ < min_) max_ = min_;
    SetValue(value_);
}

void Slider::SetMax(float max) {
    max_ = max;
    if (min_ > max_) min_ = max_;
    SetValue(value_);
}

float Slider::NormalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void InputButton::SetPressed(bool pressed) {
    // Repeats stop here, so VirtualInput hears of a press or a release once.
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    GetRuntime().Input().SetButton(buttonName, pressed);
}

void InputButton::OnDisable() {
    // A button disabled while held would otherwise leave its virtual button down.
    SetPressed(false);
}

void Joystick::SetStick(const Vec2& value) {
    // Each axis is clamped by itself, so a full diagonal stays (1, 1) and is not shortened to
    // length 1.
    stick_ = glm::clamp(value, Vec2(-1.0f), Vec2(1.0f));
    VirtualInput& input = GetRuntime().Input();
    if (!horizontalAxis.empty()) input.SetAxis(horizontalAxis, stick_.x);
    if (!verticalAxis.empty()) input.SetAxis(verticalAxis, stick_.y);
}

void Joystick::OnDisable() {
    SetStick(Vec2(0.0f));
}

const char* ToString(UiResult result) {
    switch (result) {
        case UiResult::Done:
            return "done";
        case UiResult::NotFound:
            return "no object at that path";
        case UiResult::Inactive:
            return "the object is inactive";
        case UiResult::NoControl:
            return "the object has no such control";
        case UiResult::NotInteractable:
            return "the control is not interactable";
        case UiResult::Blocked:
            return "a panel above it takes no input";
        case UiResult::Covered:
            return "another control covers it";
    }
    return "?";
}

UiResult UiEvents::Reachable(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return UiResult::Inactive;
    // The bot asks this every frame: walk the panels in place rather than list them.
    UiResult result = UiResult::Done;
    // The walk starts at the object itself and stops at the first group that refuses, so the
    // nearest one decides the result: an inner group that is not interactable gives
    // NotInteractable even when an outer one blocks input.
    for (const SceneObject* o = &object; o != nullptr && result == UiResult::Done;
         o = o->Parent()) {
        o->ForEachComponent<PanelGroup>([&result](const PanelGroup& g) {
            // The callback cannot end the loop over one object's groups, so it skips the rest once
            // a result is set. Disabled groups have no say.
            if (result != UiResult::Done || !g.Enabled()) return;
            if (!g.blocksInput) {
                result = UiResult::Blocked;
            } else if (!g.interactable) {
                result = UiResult::NotInteractable;
            }
        });
    }
    return result;
}

namespace {

template <class T>
UiResult Locate(Runtime& rt, std::string_view path, T*& control) {
    SceneObject* o = rt.FindPath(path);
    if (o == nullptr) return UiResult::NotFound;
    // Set before the active and panel checks on purpose: Press and Stick use the pointer even when
    // those checks fail, to let a release or a centring through.
    control = o->GetComponent<T>();
    if (control == nullptr) return UiResult::NoControl;
    if (!control->IsActiveAndEnabled() || !control->Shown()) return UiResult::Inactive;
    return UiEvents::Reachable(*o);
}

}  // namespace

UiResult UiEvents::Click(Runtime& rt, std::string_view path) {
    Button* b = nullptr;
    UiResult r = Locate(rt, path, b);
    if (r != UiResult::Done) return r;
    if (!b->interactable) return UiResult::NotInteractable;
    b->onClick.RaiseFrom(*b);
    return UiResult::Done;
}

UiResult UiEvents::SetSlider(Runtime& rt, std::string_view path, float value) {
    Slider* s = nullptr;
    UiResult r = Locate(rt, path, s);
    if (r != UiResult::Done) return r;
    if (!s->interactable) return UiResult::NotInteractable;
    s->SetValue(value);
    return UiResult::Done;
}

UiResult UiEvents::Drag(Runtime& rt, std::string_view path, const DragEvent& event) {
    // A drag surface has no interactable flag of its own; Locate's checks are the only gate.
    DragSurface* d = nullptr;
    UiResult r = Locate(rt, path, d);
    if (r != UiResult::Done) return r;
    d->onDrag.RaiseFrom(*d, event);
    return UiResult::Done;
}

UiResult UiEvents::EndDrag(Runtime& rt, std::string_view path, const DragEvent& event) {
    DragSurface* d = nullptr;
    UiResult r = Locate(rt, path, d);
    if (r != UiResult::Done) return r;
    d->onEndDrag.RaiseFrom(*d, event);
    return UiResult::Done;
}

UiResult UiEvents::Press(Runtime& rt, std::string_view path, bool pressed) {
    InputButton* b = nullptr;
    UiResult r = Locate(rt, path, b);
    // A release must never be lost, or the button would stay held.
    if (r != UiResult::Done && !(pressed == false && b != nullptr)) return r;
    b->SetPressed(pressed);
    return UiResult::Done;
}

UiResult UiEvents::Stick(Runtime& rt, std::string_view path, const Vec2& value) {
    Joystick* j = nullptr;
    UiResult r = Locate(rt, path, j);
    // Centring passes an inactive or blocked stick, or its axes would keep their last values. Only
    // a missing object or control, where j stays null, still fails.
    const bool centring = value.x == 0.0f && value.y == 0.0f;
    if (r != UiResult::Done && !(centring && j != nullptr)) return r;
    j->SetStick(value);
    return UiResult::Done;
}

}  // namespace engine
