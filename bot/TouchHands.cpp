/*
 * Turns a bot's wishes into fingers at screen positions. Click, SetSlider and PickColor tap at
 * once, while SetAxis and Hold only note what is wanted; EndFrame then puts fingers down, moves
 * them or lifts them to match, so it has to follow the wishes of each frame. A press is made only
 * where the hit test finds the control on top. A control out of reach goes to Missed, which sets
 * failure_ once its patience runs out, and a press that is taken goes to Reached, which forgets
 * the wait.
 */
#include "bot/TouchHands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"

namespace bot {
namespace {

using engine::Vec2;

// A press the hit test said would reach its control, which the screen then did not give it.
const char* const kLost = "a press there never reached it (the screen did not take the touch)";

std::string PointText(Vec2 p) {
    // snprintf cuts the text at the size of the buffer, so a very large coordinate is shortened
    // and does not run past the end.
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

std::string ValueText(Vec2 v) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(v.x),
                  static_cast<double>(v.y));
    return text;
}

std::string ColourText(const engine::Vec4& c) {
    char text[64];
    std::snprintf(text, sizeof text, "the colour (%.2f, %.2f, %.2f)", static_cast<double>(c.r),
                  static_cast<double>(c.g), static_cast<double>(c.b));
    return text;
}

std::string Named(const engine::UIControl& c) {
    return "\"" + c.Owner().Path() + "\" (" + engine::PlainTypeName(typeid(c)) + ")";
}

// Whether the control, once pressed, takes the press: what the hit test leaves to the control.
bool Takes(const engine::UIControl& c) {
    // The kinds that can refuse a press by a flag of their own. A joystick or an input button
    // matches none of these and passes.
    if (const auto* b = dynamic_cast<const engine::Button*>(&c)) return b->interactable;
    if (const auto* s = dynamic_cast<const engine::Slider*>(&c)) return s->interactable;
    if (const auto* p = dynamic_cast<const engine::ColorPicker*>(&c)) return p->interactable;
    return true;
}

}  // namespace

// Maps a push to a finger position: with a travel of 40 pixels, (0.5, 0) lies 20 right of the
// centre. A full push is stretched to 1.25 times the travel, so (1, 0) lies 50 right, and rounding
// cannot leave it just short of full.
Vec2 TouchHands::StickPoint(const engine::PixelRect& rect, Vec2 value) {
    const float travel = engine::ScreenPointer::StickTravel(rect);
    const float length = glm::length(value);
    // The small tolerance lets a length that rounding left just under 1 still count as full. A
    // zero push does not get here, so nothing is divided by zero.
    if (length >= 1.0f - 1e-6f) value *= 1.25f / length;
    return rect.Center() + value * travel;
}

// Gives the first reason found, or an empty string if the control can be used. The null test must
// stay first, as the later ones read the control. Where the control lies and what covers it is
// left to Reaches.
std::string TouchHands::Unusable(const engine::UIControl* control) {
    if (control == nullptr) return "it is gone";
    if (!control->Owner().ActiveInHierarchy()) return "its object is inactive";
    if (!control->IsActiveAndEnabled()) return "it is switched off";
    if (!control->Shown()) return "it is not shown";
    switch (engine::UiEvents::Reachable(control->Owner())) {
        case engine::UiResult::Blocked:
            return "a panel above it lets the pointer through to what lies below";
        case engine::UiResult::NotInteractable:
            return "a panel above it takes no input";
        default:
            break;
    }
    if (engine::UiLayout::GroupAlpha(control->Owner()) * control->color.a <= 0.0f)
        return "it is fully transparent";
    if (!Takes(*control)) return "it is not interactable";
    return {};
}

// Tests one point. The window's borders count as inside, and why is written only on failure, so a
// caller must not read an old text after success.
bool TouchHands::Reaches(engine::Runtime& rt, const engine::UiLayout& layout,
                         const engine::UIControl& control, Vec2 point, std::string* why) const {
    const Vec2 size = layout.WindowSize();
    if (point.x < 0.0f || point.y < 0.0f || point.x > size.x || point.y > size.y) {
        *why = "that point lies off the screen";
        return false;
    }
    const engine::UIControl* top = engine::ControlAt(rt, layout, point);
    if (top == &control) return true;
    *why = top != nullptr ? "covered there by " + Named(*top) : "nothing there takes the pointer";
    return false;
}

// Finds a point where a press would reach the control. On failure the point is still set, to the
// centre, so that Missed has a position to report.
bool TouchHands::PointOn(engine::Runtime& rt, const engine::UiLayout& layout,
                         const engine::UIControl& control, Vec2* point, std::string* why) const {
    *why = Unusable(&control);
    const engine::PixelRect rect = layout.RectOf(control);
    *point = rect.Center();
    if (!why->empty()) return false;
    // The centre first; then where a thumb would go on a control partly covered (inside the
    // circle of a round one).
    static constexpr std::array<Vec2, 9> kSpots = {{{0, 0},
                                                    {-0.3f, 0},
                                                    {0.3f, 0},
                                                    {0, -0.3f},
                                                    {0, 0.3f},
                                                    {-0.3f, -0.3f},
                                                    {0.3f, -0.3f},
                                                    {-0.3f, 0.3f},
                                                    {0.3f, 0.3f}}};
    // Keeps the reason found at the centre, the first spot tried, as the one to report.
    std::string first;
    for (const Vec2& spot : kSpots) {
        // Spots are shares of the full size: on a 200x100 button centred at (400, 300), the spot
        // (-0.3, 0.3) is (340, 330). A diagonal spot lies 0.42 of the size from the centre, still
        // inside a circle of radius 0.5.
        const Vec2 p = rect.Center() + spot * rect.Size();
        std::string reason;
        if (Reaches(rt, layout, control, p, &reason)) {
            *point = p;
            why->clear();
            return true;
        }
        if (first.empty()) first = reason;
    }
    *why = first;
    return false;
}

// Measures how long a control has been out of reach, by its path, so a miss to click it and a miss
// to hold it add to the same wait. Callers may miss frame after frame; only a stretch of
// kPatienceFrames becomes a failure.
void TouchHands::Missed(engine::Runtime& rt, const std::string& what, const char* kind,
                        const std::string& purpose, Vec2 at, const std::string& why) {
    // The first failure stands; later misses neither replace it nor log again.
    if (!failure_.empty()) return;
    const std::uint64_t now = rt.FrameCount();
    auto it =
        std::find_if(waits_.begin(), waits_.end(), [&](const Wait& w) { return w.path == what; });
    if (it == waits_.end()) {
        waits_.push_back({what, now, now});
        // push_back may move the elements, so the iterator is taken again.
        it = waits_.end() - 1;
    } else if (now - it->last > kForgetFrames) {
        // After a long gap the old misses no longer count, since nobody was trying in between.
        // Only the start moves here; the line below updates the last miss in each case.
        it->first = now;
    }
    it->last = now;
    if (now - it->first < kPatienceFrames) return;
    const Vec2 size = screen_.Layout().WindowSize();
    failure_ = "touch bot: gave up on the " + std::string(kind) + " \"" + what + "\" (" + purpose +
               ") at " + PointText(at) + " of the " + std::to_string(int(size.x)) + "x" +
               std::to_string(int(size.y)) + " screen after " + std::to_string(now - it->first) +
               " frames out of reach: " + why;
    engine::Log::Error(failure_);
}

// Ends the wait, so a later miss starts with full patience.
void TouchHands::Reached(const ControlRef& what) {
    if (waits_.empty()) return;
    waits_.erase(std::remove_if(waits_.begin(), waits_.end(),
                                [&](const Wait& w) { return w.path == what.path; }),
                 waits_.end());
}

// A finger of 0 means none is down, so lifting twice does nothing the second time. The caller's
// variable is cleared here, which is how the Keep methods know to press again.
void TouchHands::Lift(engine::Runtime& rt, std::int64_t& finger, Vec2 at) {
    if (finger == 0) return;
    screen_.Up(rt, finger, at);
    finger = 0;
}

// The finger stays down even if the control did not take it, so the caller must lift it on false.
// The press is counted either way.
bool TouchHands::Press(engine::Runtime& rt, std::int64_t finger, Vec2 at,
                       const engine::UIControl& control) {
    ++presses_;
    screen_.Down(rt, finger, at);
    return screen_.Holds(control);
}

// Goes down and up in one call with no frame between. Whether the control took the press is asked
// while the finger is still down, and the finger is lifted in both cases.
bool TouchHands::Tap(engine::Runtime& rt, Vec2 at, const engine::UIControl& control) {
    const std::int64_t finger = NewFinger();
    const bool took = Press(rt, finger, at, control);
    screen_.Up(rt, finger, at);
    return took;
}

void TouchHands::SetAxis(engine::Runtime& rt, const StickAxis& axis, float value) {
    if (!axis.stick.Bound()) {
        // Letting go of an axis that no stick serves is no failure; only a real push is.
        if (value != 0.0f) {
            Missed(rt, "axis " + axis.axis, "stick", "to push it", Vec2(0),
                   "no joystick of this screen serves the axis");
        }
        return;
    }
    const engine::Handle handle = axis.stick.control.GetHandle();
    // Matched by the stick's handle, so both axes of one joystick share an entry and a finger: 0.6
    // on one axis and 0.8 on the other become one push of (0.6, 0.8).
    auto it = std::find_if(sticks_.begin(), sticks_.end(),
                           [&](const Stick& s) { return s.stick.control.GetHandle() == handle; });
    if (it == sticks_.end()) {
        // Avoids an entry for a stick that is only ever told to rest.
        if (value == 0.0f) return;  // never pushed: nothing to let go
        sticks_.push_back({axis.stick});
        it = sticks_.end() - 1;
    }
    it->wanted[axis.component == 0 ? 0 : 1] = std::clamp(value, -1.0f, 1.0f);
}

// Only notes the wish; the finger moves in KeepHeld. An unbound button is ignored without a miss.
void TouchHands::Hold(engine::Runtime& rt, const ControlRef& button, bool held) {
    if (!button.Bound()) return;
    const engine::Handle handle = button.control.GetHandle();
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.button.control.GetHandle() == handle; });
    if (it == held_.end()) {
        if (!held) return;
        held_.push_back({button});
        it = held_.end() - 1;
    }
    it->wanted = held;
}

// Brings each stick's finger in line with its wish: down at the centre, moved while the push
// lasts, up at zero.
void TouchHands::KeepSticks(engine::Runtime& rt) {
    const engine::UiLayout layout = screen_.Layout();
    for (auto it = sticks_.begin(); it != sticks_.end();) {
        Stick& s = *it;
        const engine::UIControl* stick = s.stick.Get();
        if (stick == nullptr) {
            Lift(rt, s.finger, s.at);
            // erase returns the next entry, so this path must not step on as well. The others step
            // before their continue statements, and s stays valid because nothing is erased after
            // that.
            it = sticks_.erase(it);
            continue;
        }
        ++it;
        // The entry stays after the finger lifts, ready for the next push.
        if (s.wanted == Vec2(0.0f)) {
            Lift(rt, s.finger, s.at);
            continue;
        }
        const engine::PixelRect rect = layout.RectOf(*stick);
        // A finger that lost its stick (the window lost focus, the stick went away and came
        // back) is lifted and put down again.
        if (s.finger != 0 && !screen_.Holds(*stick)) Lift(rt, s.finger, s.at);
        if (s.finger == 0) {
            std::string why = Unusable(stick);
            // The finger goes down at the centre, whatever the push, and is then moved to its
            // target in the same call.
            const Vec2 centre = rect.Center();
            if (!why.empty() || !Reaches(rt, layout, *stick, centre, &why)) {
                Missed(rt, s.stick.path, "stick", "to push it to " + ValueText(s.wanted), centre,
                       why);
                continue;
            }
            s.finger = NewFinger();
            s.at = centre;
            if (!Press(rt, s.finger, centre, *stick)) {
                // Press left the finger down, so it is lifted here and the next frame starts anew.
                Lift(rt, s.finger, centre);
                Missed(rt, s.stick.path, "stick", "to push it to " + ValueText(s.wanted), centre,
                       kLost);
                continue;
            }
            Reached(s.stick);
        }
        // Worked out each frame, as the wish or the stick's place on the screen may have changed.
        // A move is sent only if the point differs.
        const Vec2 target = StickPoint(rect, s.wanted);
        if (target != s.at) {
            s.at = target;
            screen_.Move(rt, s.finger, target);
        }
    }
}

// The same for held buttons, except that the finger stays at the point where it went down.
void TouchHands::KeepHeld(engine::Runtime& rt) {
    const engine::UiLayout layout = screen_.Layout();
    for (auto it = held_.begin(); it != held_.end();) {
        Held& h = *it;
        const engine::UIControl* button = h.button.Get();
        if (button == nullptr) {
            Lift(rt, h.finger, h.at);
            it = held_.erase(it);
            continue;
        }
        ++it;
        if (!h.wanted) {
            Lift(rt, h.finger, h.at);
            continue;
        }
        if (h.finger != 0) {
            // Held, and pressed: nothing to do. A button that lost the press while the finger
            // stayed (switched off and on again under it) is pressed afresh, as a player taps
            // again.
            const auto* input = dynamic_cast<const engine::InputButton*>(button);
            // Only an input button can say whether it is pressed; for other controls holding the
            // finger is enough. While an input button is switched off the finger waits on it, and
            // the fresh press comes when it is back on.
            if (screen_.Holds(*button) &&
                (input == nullptr || input->Pressed() || !input->IsActiveAndEnabled())) {
                continue;
            }
            Lift(rt, h.finger, h.at);
        }
        Vec2 point;
        std::string why;
        if (!PointOn(rt, layout, *button, &point, &why)) {
            Missed(rt, h.button.path, "button", "to hold it down", point, why);
            continue;
        }
        h.finger = NewFinger();
        h.at = point;
        if (!Press(rt, h.finger, point, *button)) {
            Lift(rt, h.finger, point);
            Missed(rt, h.button.path, "button", "to hold it down", point, kLost);
            continue;
        }
        Reached(h.button);
    }
}

// Lifts at once, without waiting for EndFrame. The wishes are cleared too, or the next EndFrame
// would put the fingers down again.
void TouchHands::LetGo(engine::Runtime& rt) {
    for (Stick& s : sticks_) {
        s.wanted = Vec2(0.0f);
        Lift(rt, s.finger, s.at);
    }
    for (Held& h : held_) {
        h.wanted = false;
        Lift(rt, h.finger, h.at);
    }
}

void TouchHands::EndFrame(engine::Runtime& rt) {
    KeepHeld(rt);
    KeepSticks(rt);
}

bool TouchHands::Click(engine::Runtime& rt, const ControlRef& button) {
    const engine::UIControl* control = button.Get();
    const engine::UiLayout layout = screen_.Layout();
    Vec2 point{0, 0};
    // Tested here first because the control may be null, while PointOn needs a real one.
    std::string why = Unusable(control);
    if (why.empty() && PointOn(rt, layout, *control, &point, &why)) {
        if (Tap(rt, point, *control)) {
            Reached(button);
            return true;
        }
        why = kLost;
    }
    // A failed click is not kept as a wish: the caller has to ask again, and false tells it so.
    Missed(rt, button.path, "button", "to click it", point, why);
    return false;
}

// True means the slider took the tap; the value it ended up with is not read back.
bool TouchHands::SetSlider(engine::Runtime& rt, const ControlRef& slider, float value) {
    const auto* s = dynamic_cast<const engine::Slider*>(slider.Get());
    const engine::UiLayout layout = screen_.Layout();
    std::string why = s != nullptr ? Unusable(s) : slider.Get() ? "it is no slider" : "it is gone";
    Vec2 point{0, 0};
    if (why.empty()) {
        // The pointer's x sets the value; any height along the bar will do.
        const engine::PixelRect rect = layout.RectOf(*s);
        const float range = s->Max() - s->Min();
        // With a range of 0 to 10, 2.5 gives 0.25, and on a bar 200 wide starting at x = 100 the
        // tap falls at x = 150. Values outside the range go to the nearer end, and an empty range
        // to the left one.
        const float t = range > 0.0f ? std::clamp((value - s->Min()) / range, 0.0f, 1.0f) : 0.0f;
        const float x = rect.min.x + t * rect.Size().x;
        point = Vec2(x, rect.Center().y);
        for (float up : {0.0f, -0.3f, 0.3f, -0.45f, 0.45f}) {
            const Vec2 p(x, rect.Center().y + up * rect.Size().y);
            std::string reason;
            if (Reaches(rt, layout, *s, p, &reason)) {
                point = p;
                if (Tap(rt, p, *s)) {
                    Reached(slider);
                    return true;
                }
                why = kLost;
                // A lost tap ends the search, so one call makes at most one press.
                break;
            }
            if (why.empty()) why = reason;
        }
    }
    Missed(rt, slider.path, "slider", "to set it to " + std::to_string(value), point, why);
    return false;
}

// The colour fixes the point, so no other spot is tried if that one is covered.
bool TouchHands::PickColor(engine::Runtime& rt, const ControlRef& picker,
                           const engine::Vec4& colour) {
    const engine::UIControl* control = picker.Get();
    const engine::UiLayout layout = screen_.Layout();
    std::string why = Unusable(control);
    Vec2 point{0, 0};
    if (why.empty()) {
        const engine::PixelRect rect = layout.RectOf(*control);
        // The field point is a share of the picker's rectangle: (0.25, 0.5) on one of 200x100 at
        // (300, 200) is (350, 250).
        point = rect.min + engine::ColorPicker::FieldPointOf(colour) * rect.Size();
        if (Reaches(rt, layout, *control, point, &why)) {
            if (Tap(rt, point, *control)) {
                Reached(picker);
                return true;
            }
            why = kLost;
        }
    }
    Missed(rt, picker.path, "colour picker", "to pick " + ColourText(colour), point, why);
    return false;
}

}  // namespace bot
