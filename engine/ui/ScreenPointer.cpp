/*
 * Turns presses, moves and releases of several pointers into UI events. A press captures the
 * topmost control under it, and until the release that pointer's moves go to that control,
 * wherever the pointer wanders. Down, Move and Up share the list of captures, which holds at most
 * one per pointer id; Follow passes positions on while the pointer is held, and Finish lets the
 * control go. Events are addressed by the path taken at the press, while the reference to the
 * control tells whether it still exists.
 */
#include "engine/ui/ScreenPointer.h"

#include <algorithm>

#include "engine/ui/ColorPicker.h"
#include "engine/ui/LinkLabel.h"

namespace engine {

// The full qualification is needed: the bare name would find this member again and recurse without
// end.
UIControl* ScreenPointer::ControlAt(Runtime& rt, const UiLayout& layout, Vec2 position) {
    return ::engine::ControlAt(rt, layout, position);
}

float ScreenPointer::StickTravel(const PixelRect& rect) {
    return std::min(rect.Size().x, rect.Size().y) * 0.5f * 0.62f;
}

// The offset is limited by length, not per axis, so diagonals are no stronger than straight
// pushes. On a 200x200 stick the travel is 62 pixels: 31 to the right gives (0.5, 0) and 124 gives
// (1, 0).
Vec2 ScreenPointer::StickValue(const PixelRect& rect, Vec2 position) {
    const float travel = StickTravel(rect);
    if (travel <= 0.0f) return {0, 0};
    Vec2 v = (position - rect.Center()) / travel;
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    return v;
}

// The result points into captures_ and goes stale once an entry is added or removed.
ScreenPointer::Capture* ScreenPointer::Find(std::int64_t pointer) {
    for (Capture& c : captures_) {
        if (c.pointer == pointer) return &c;
    }
    return nullptr;
}

void ScreenPointer::Down(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position) {
    // A press without a release in between (a lost event) ends the old one first.
    if (Find(pointer) != nullptr) Up(rt, layout, pointer, position);

    // A press that hits nothing is captured as well, with no control, so sliding onto a control
    // later does not start using it.
    Capture capture;
    capture.pointer = pointer;
    capture.last = position;
    capture.start = position;
    UIControl* control = ControlAt(rt, layout, position);
    if (control != nullptr) {
        capture.control = control;
        capture.path = control->Owner().Path();
        // Held buttons, sticks, sliders and pickers answer at once, the last three jumping to the
        // pressed point. Buttons and links wait for the release.
        if (dynamic_cast<InputButton*>(control) != nullptr) {
            UiEvents::Press(rt, capture.path, true);
        } else if (dynamic_cast<Joystick*>(control) != nullptr ||
                   dynamic_cast<Slider*>(control) != nullptr ||
                   dynamic_cast<ColorPicker*>(control) != nullptr) {
            Follow(rt, layout, capture, position);
        }
    }
    captures_.push_back(std::move(capture));
}

void ScreenPointer::Follow(Runtime& rt, const UiLayout& layout, Capture& capture, Vec2 position) {
    UIControl* control = capture.control.Get();
    if (control == nullptr) return;
    const PixelRect rect = layout.RectOf(*control);
    if (dynamic_cast<Joystick*>(control) != nullptr) {
        UiEvents::Stick(rt, capture.path, StickValue(rect, position));
    } else if (auto* slider = dynamic_cast<Slider*>(control)) {
        // The floor avoids dividing by zero. On a slider 200 pixels wide running from 0 to 10, a
        // pointer 50 pixels in gives t = 0.25 and the value 2.5; past either end it stays at the
        // limit.
        const float width = std::max(rect.Size().x, 1.0f);
        const float t = std::clamp((position.x - rect.min.x) / width, 0.0f, 1.0f);
        UiEvents::SetSlider(rt, capture.path, slider->Min() + t * (slider->Max() - slider->Min()));
    } else if (auto* picker = dynamic_cast<ColorPicker*>(control)) {
        // Pick is called directly on the control rather than through UiEvents, so the conditions
        // for using it are checked here.
        if (picker->interactable && picker->IsActiveAndEnabled() &&
            UiEvents::Reachable(picker->Owner()) == UiResult::Done) {
            picker->Pick(ColorPicker::FieldPointAt(rect.min, rect.Size(), position));
        }
    } else if (dynamic_cast<DragSurface*>(control) != nullptr) {
        const Vec2 delta = position - capture.last;
        // A pointer that has not moved starts no drag, so a plain press on the surface raises
        // neither Drag nor EndDrag.
        if (delta.x == 0.0f && delta.y == 0.0f) return;
        capture.dragged = true;
        UiEvents::Drag(rt, capture.path, DragEvent{position, delta});
    }
}

void ScreenPointer::Move(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position) {
    Capture* capture = Find(pointer);
    if (capture == nullptr) return;
    Follow(rt, layout, *capture, position);
    // Updated after Follow, which needs the previous position to work out the drag's delta.
    capture->last = position;
}

// Cancelling still releases held buttons, recentres sticks and ends drags, so nothing stays stuck;
// only clicks on buttons and links are dropped.
void ScreenPointer::Finish(Runtime& rt, const UiLayout& layout, Capture& capture, Vec2 position,
                           bool cancelled) {
    UIControl* control = capture.control.Get();
    if (control == nullptr) return;  // gone with a scene load: nothing left to let go
    if (dynamic_cast<InputButton*>(control) != nullptr) {
        UiEvents::Press(rt, capture.path, false);
    } else if (dynamic_cast<Joystick*>(control) != nullptr) {
        UiEvents::Stick(rt, capture.path, {0, 0});
    } else if (dynamic_cast<Button*>(control) != nullptr) {
        // A click counts only when the pointer is let go over the button it pressed.
        if (!cancelled && ControlAt(rt, layout, position) == control) {
            UiEvents::Click(rt, capture.path);
        }
    } else if (auto* label = dynamic_cast<LinkLabel*>(control)) {
        // A link counts when the pointer is let go over the link it went down on.
        if (cancelled || ControlAt(rt, layout, position) != control) return;
        const PixelRect rect = layout.RectOf(*control);
        // LinkAt expects reference pixels from the label's centre: at scale 1.5, 30 window pixels
        // to the right become 20. Plain text gives an empty name at both ends, hence the test for
        // empty below.
        const std::string down = label->LinkAt((capture.start - rect.Center()) / layout.Scale());
        const std::string up = label->LinkAt((position - rect.Center()) / layout.Scale());
        if (!up.empty() && up == down) ClickLink(rt, capture.path, up);
    } else if (dynamic_cast<DragSurface*>(control) != nullptr) {
        if (capture.dragged) {
            UiEvents::EndDrag(rt, capture.path, DragEvent{position, {0, 0}});
        }
    }
}

void ScreenPointer::Up(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position) {
    auto it = std::find_if(captures_.begin(), captures_.end(),
                           [&](const Capture& c) { return c.pointer == pointer; });
    if (it == captures_.end()) return;
    // Taken out of the list before any event is raised, so handlers that come back here find the
    // pointer already released and cannot invalidate the capture in use.
    Capture capture = std::move(*it);
    captures_.erase(it);
    // The release position counts as a last move, so a slider or drag ends exactly where the
    // pointer was let go.
    Follow(rt, layout, capture, position);
    Finish(rt, layout, capture, position, false);
}

void ScreenPointer::ReleaseAll(Runtime& rt, const UiLayout& layout) {
    // The list is emptied first, so handlers run by Finish see no pointer held. Each capture ends
    // at its last known position.
    std::vector<Capture> captures = std::move(captures_);
    captures_.clear();
    for (Capture& c : captures) Finish(rt, layout, c, c.last, true);
}

bool ScreenPointer::Holds(const UIControl& control) const {
    for (const Capture& c : captures_) {
        if (c.control.Get() == &control) return true;
    }
    return false;
}

bool ScreenPointer::Drags(std::int64_t pointer) const {
    for (const Capture& c : captures_) {
        // True from the press on, before any movement; a surface that has since gone gives false.
        if (c.pointer == pointer) return dynamic_cast<const DragSurface*>(c.control.Get()) != nullptr;
    }
    return false;
}

}  // namespace engine
