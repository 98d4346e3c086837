/*
 * Turns the presses, moves and releases of several pointers into UI events. Down records a capture
 * in captures_ that fixes the control and its path at the press, so later movement goes to that
 * control even after the pointer has left it. Move feeds the capture through Follow, while Up and
 * ReleaseAll take it out of the list and close it through Finish.
 */
#include "frontend/window/UiPointer.h"

#include <algorithm>

#include "engine/ui/ColorPicker.h"
#include "engine/ui/LinkLabel.h"

namespace frontend {

engine::UIControl* UiPointer::ControlAt(engine::Runtime& rt, const UiLayout& layout,
                                        engine::Vec2 position) {
    return engine::ControlAt(rt, layout, position);
}

float UiPointer::StickTravel(const PixelRect& rect) {
    // Half the shorter side, cut to 62 %: a 200 by 160 rect gives 80 * 0.62 = 49.6.
    return std::min(rect.Size().x, rect.Size().y) * 0.5f * 0.62f;
}

engine::Vec2 UiPointer::StickValue(const PixelRect& rect, engine::Vec2 position) {
    const float travel = StickTravel(rect);
    if (travel <= 0.0f) return {0, 0};
    engine::Vec2 v = (position - rect.Center()) / travel;
    const float length = glm::length(v);
    // Past the travel the direction stays and the length is cut to 1, so (2, 0) becomes (1, 0).
    if (length > 1.0f) v /= length;
    return v;
}

// The result points into captures_, so it holds only until a capture is added or removed.
UiPointer::Capture* UiPointer::Find(std::int64_t pointer) {
    for (Capture& c : captures_) {
        if (c.pointer == pointer) return &c;
    }
    return nullptr;
}

void UiPointer::Down(engine::Runtime& rt, const UiLayout& layout, std::int64_t pointer,
                     engine::Vec2 position) {
    // A press without a release in between (a lost event) ends the old one first.
    if (Find(pointer) != nullptr) Up(rt, layout, pointer, position);

    Capture capture;
    capture.pointer = pointer;
    capture.last = position;
    // start stays at the press for the link test in Finish, while last moves on and gives the drag
    // deltas.
    capture.start = position;
    engine::UIControl* control = ControlAt(rt, layout, position);
    if (control != nullptr) {
        capture.control = control;
        capture.path = control->Owner().Path();
        if (dynamic_cast<engine::InputButton*>(control) != nullptr) {
            engine::UiEvents::Press(rt, capture.path, true);
        } else if (dynamic_cast<engine::Joystick*>(control) != nullptr ||
                   dynamic_cast<engine::Slider*>(control) != nullptr ||
                   dynamic_cast<engine::ColorPicker*>(control) != nullptr) {
            Follow(rt, layout, capture, position);
        }
    }
    // A press that hit nothing is kept too, so sliding onto a control later does not grab it.
    captures_.push_back(std::move(capture));
}

void UiPointer::Follow(engine::Runtime& rt, const UiLayout& layout, Capture& capture,
                       engine::Vec2 position) {
    engine::UIControl* control = capture.control.Get();
    if (control == nullptr) return;
    const PixelRect rect = layout.RectOf(*control);
    if (dynamic_cast<engine::Joystick*>(control) != nullptr) {
        engine::UiEvents::Stick(rt, capture.path, StickValue(rect, position));
    } else if (auto* slider = dynamic_cast<engine::Slider*>(control)) {
        const float width = std::max(rect.Size().x, 1.0f);
        // With a rect from x = 100, 200 wide, and a range of 0 to 10, x = 150 gives t = 0.25 and
        // the value 2.5. Outside the rect the value stops at the nearer end.
        const float t = std::clamp((position.x - rect.min.x) / width, 0.0f, 1.0f);
        engine::UiEvents::SetSlider(rt, capture.path,
                                    slider->Min() + t * (slider->Max() - slider->Min()));
    } else if (auto* picker = dynamic_cast<engine::ColorPicker*>(control)) {
        // Pick is called on the control directly, not by path, so whether it may be used is
        // checked here.
        if (picker->interactable && picker->IsActiveAndEnabled() &&
            engine::UiEvents::Reachable(picker->Owner()) == engine::UiResult::Done) {
            picker->Pick(engine::ColorPicker::FieldPointAt(rect.min, rect.Size(), position));
        }
    } else if (dynamic_cast<engine::DragSurface*>(control) != nullptr) {
        const engine::Vec2 delta = position - capture.last;
        // A press that never moves leaves dragged false, and Finish then sends no EndDrag.
        if (delta.x == 0.0f && delta.y == 0.0f) return;
        capture.dragged = true;
        engine::UiEvents::Drag(rt, capture.path, engine::DragEvent{position, delta});
    }
}

void UiPointer::Move(engine::Runtime& rt, const UiLayout& layout, std::int64_t pointer,
                     engine::Vec2 position) {
    Capture* capture = Find(pointer);
    if (capture == nullptr) return;
    // Follow has to run before last is updated, or every drag delta would be zero.
    Follow(rt, layout, *capture, position);
    capture->last = position;
}

// cancelled holds back only clicks and links; held buttons, sticks and begun drags are let go
// either way.
void UiPointer::Finish(engine::Runtime& rt, const UiLayout& layout, Capture& capture,
                       engine::Vec2 position, bool cancelled) {
    engine::UIControl* control = capture.control.Get();
    if (control == nullptr) return;  // gone with a scene load: nothing left to let go
    if (dynamic_cast<engine::InputButton*>(control) != nullptr) {
        engine::UiEvents::Press(rt, capture.path, false);
    } else if (dynamic_cast<engine::Joystick*>(control) != nullptr) {
        engine::UiEvents::Stick(rt, capture.path, {0, 0});
    } else if (dynamic_cast<engine::Button*>(control) != nullptr) {
        // A click counts only when the pointer is let go over the button it pressed.
        if (!cancelled && ControlAt(rt, layout, position) == control) {
            engine::UiEvents::Click(rt, capture.path);
        }
    } else if (auto* label = dynamic_cast<engine::LinkLabel*>(control)) {
        // A link counts when the pointer is let go over the link it went down on.
        if (cancelled || ControlAt(rt, layout, position) != control) return;
        const PixelRect rect = layout.RectOf(*control);
        // LinkAt takes points from the label's centre in unscaled units: at scale 2, 40 pixels to
        // the right becomes 20.
        const std::string down = label->LinkAt((capture.start - rect.Center()) / layout.Scale());
        const std::string up = label->LinkAt((position - rect.Center()) / layout.Scale());
        if (!up.empty() && up == down) engine::ClickLink(rt, capture.path, up);
    } else if (dynamic_cast<engine::DragSurface*>(control) != nullptr) {
        if (capture.dragged) {
            engine::UiEvents::EndDrag(rt, capture.path, engine::DragEvent{position, {0, 0}});
        }
    }
}

void UiPointer::Up(engine::Runtime& rt, const UiLayout& layout, std::int64_t pointer,
                   engine::Vec2 position) {
    auto it = std::find_if(captures_.begin(), captures_.end(),
                           [&](const Capture& c) { return c.pointer == pointer; });
    if (it == captures_.end()) return;
    // The capture leaves the list before its events go out, so the handlers already see it as
    // released.
    Capture capture = std::move(*it);
    captures_.erase(it);
    // The release may be at a new place, so the slider, stick or drag gets it before Finish.
    Follow(rt, layout, capture, position);
    Finish(rt, layout, capture, position, false);
}

void UiPointer::ReleaseAll(engine::Runtime& rt, const UiLayout& layout) {
    // Working on a local list keeps the loop sound if a handler changes captures_.
    std::vector<Capture> captures = std::move(captures_);
    captures_.clear();
    for (Capture& c : captures) Finish(rt, layout, c, c.last, true);
}

bool UiPointer::Holds(const engine::UIControl& control) const {
    for (const Capture& c : captures_) {
        if (c.control.Get() == &control) return true;
    }
    return false;
}

}  // namespace frontend
