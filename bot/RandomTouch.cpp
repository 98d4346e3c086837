/*
 * Plays three fingers, one step per frame: a lifted finger may go down at random, and one that is
 * down moves on or lifts. Press chooses a point, mostly on a control found by walking the scene
 * and confirmed by the hit test, then draws a gesture, a length in frames and a velocity; Step
 * plays these out over the following frames. Every random choice draws from the one generator
 * state, so an added or dropped draw changes all the touches after it. BeforeFrame belongs before
 * each frame, and LiftAll at the end, or fingers stay down.
 */
#include "bot/RandomTouch.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"

namespace bot {
namespace {

using engine::Vec2;

// Finger ids: clear of the mouse's, as a touch screen reports them.
constexpr std::int64_t kFirstFinger = 1;
// Chance a lifted finger goes down on a frame: the first finger is busy, the others join now
// and then.
constexpr std::array<float, RandomTouch::kFingers> kPressChance = {1.0f / 15, 1.0f / 45,
                                                                    1.0f / 120};
// Share of presses aimed at a control rather than anywhere on the screen.
constexpr float kAimed = 0.85f;

// The kinds worth aiming at. A control of another kind is not aimed at, though an unaimed press
// can still land on it.
bool Actionable(const engine::UIControl& c) {
    return dynamic_cast<const engine::InputButton*>(&c) != nullptr ||
           dynamic_cast<const engine::Joystick*>(&c) != nullptr ||
           dynamic_cast<const engine::Button*>(&c) != nullptr ||
           dynamic_cast<const engine::Slider*>(&c) != nullptr ||
           dynamic_cast<const engine::DragSurface*>(&c) != nullptr ||
           dynamic_cast<const engine::ColorPicker*>(&c) != nullptr ||
           dynamic_cast<const engine::LinkLabel*>(&c) != nullptr;
}

bool Round(const engine::UIControl& c) {
    return dynamic_cast<const engine::InputButton*>(&c) != nullptr ||
           dynamic_cast<const engine::Joystick*>(&c) != nullptr;
}

// Walks the tree depth first. An inactive or dying object ends the walk there, so its whole
// subtree is left out.
void Collect(const engine::SceneObject& object, std::vector<engine::UIControl*>& out) {
    if (object.DestroyPending() || !object.ActiveInHierarchy()) return;
    object.ForEachComponent<engine::UIControl>([&](engine::UIControl& c) {
        if (!c.IsActiveAndEnabled() || !c.Shown() || !Actionable(c)) return;
        if (engine::UiEvents::Reachable(c.Owner()) != engine::UiResult::Done) return;
        // The groups' alpha and the control's own multiply, so a zero in either one hides the
        // control.
        if (engine::UiLayout::GroupAlpha(c.Owner()) * c.color.a <= 0.0f) return;
        out.push_back(&c);
    });
    for (const engine::SceneObject* child : object.Children()) Collect(*child, out);
}

}  // namespace

RandomTouch::RandomTouch(std::uint64_t seed)
    : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull),
      layout_(engine::UiLayout::kReferenceSize) {}

std::uint64_t RandomTouch::Next() {
    // splitmix64: the same numbers on every platform and library.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float RandomTouch::Unit() {
    // Keeps the top 24 bits, as many as a float holds exactly. The largest result is then (2^24 -
    // 1) / 2^24; with more bits the rounding could reach 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

int RandomTouch::Between(int lo, int hi) {
    // Both ends are included: Between(1, 6) takes the remainder by 6, 0 to 5, and adds 1. It needs
    // hi >= lo, as hi = lo - 1 would divide by zero.
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
}

float RandomTouch::Between(float lo, float hi) {
    return lo + (hi - lo) * Unit();
}

void RandomTouch::GatherTargets(engine::Runtime& rt) {
    // The list holds bare pointers, which a later frame may leave dangling, so each aimed press
    // gathers it anew.
    targets_.clear();
    for (const engine::SceneObject* root : rt.Roots()) Collect(*root, targets_);
}

void RandomTouch::Press(engine::Runtime& rt, int index) {
    Finger& f = fingers_[static_cast<std::size_t>(index)];
    const Vec2 screen = layout_.WindowSize();
    // This point anywhere on the screen stands if the press is not aimed, or if none of the tries
    // finds its control on top.
    Vec2 at{Between(0.0f, screen.x), Between(0.0f, screen.y)};
    engine::UIControl* aimedAt = nullptr;
    if (Unit() < kAimed) {
        GatherTargets(rt);
        // A control under an open dialog is not what a finger finds there: try a few.
        for (int tries = 0; tries < 4 && !targets_.empty(); ++tries) {
            engine::UIControl* c = targets_[Next() % targets_.size()];
            // Only the part inside the window can be touched.
            engine::PixelRect r = layout_.RectOf(*c);
            r.min = glm::clamp(r.min, Vec2(0.0f), screen);
            r.max = glm::clamp(r.max, Vec2(0.0f), screen);
            Vec2 p;
            if (Round(*c)) {
                // The square root spreads the points evenly over the disc. A draw of 0.25 gives
                // half the radius, and the inner half holds a quarter of the area; without the
                // root they would crowd at the centre.
                const float radius = std::min(r.Size().x, r.Size().y) * 0.5f * std::sqrt(Unit());
                const float angle = Between(0.0f, 6.2831853f);
                p = r.Center() + radius * 0.95f * Vec2(std::cos(angle), std::sin(angle));
            } else {
                p = r.min + r.Size() * Vec2(Unit(), Unit());
            }
            if (engine::ControlAt(rt, layout_, p) == c) {
                at = p;
                aimedAt = c;
                break;
            }
        }
    }
    std::string path;
    if (engine::UIControl* hit = aimedAt != nullptr ? aimedAt : engine::ControlAt(rt, layout_, at)) {
        path = hit->Owner().Path();
        // Leaves before anything is counted or the finger changes: it stays up and may try again
        // on the next frame.
        if (std::find(avoid_.begin(), avoid_.end(), path) != avoid_.end()) return;
        ++onControls_;
    }

    // What the finger does: a tap, a hold in place, or a wandering drag.
    const float kind = Unit();
    // One draw splits the presses: 25% taps, 30% holds, 30% drags, 15% sweeps. A draw of 0.6 makes
    // a drag of 6 to 240 frames.
    if (kind < 0.25f) {
        f.gesture = Gesture::Tap;
        f.framesLeft = Between(1, 6);
    } else if (kind < 0.55f) {
        f.gesture = Gesture::Hold;
        f.framesLeft = Between(6, 180);
    } else if (kind < 0.85f) {
        f.gesture = Gesture::Drag;
        f.framesLeft = Between(6, 240);
    } else {
        f.gesture = Gesture::Sweep;
        f.framesLeft = Between(3, 30);
    }
    const float speed = f.gesture == Gesture::Sweep ? Between(10.0f, 60.0f) : Between(0.5f, 15.0f);
    const float angle = Between(0.0f, 6.2831853f);
    f.velocity = speed * Vec2(std::cos(angle), std::sin(angle));
    f.position = at;
    f.down = true;
    ++presses_;
    if (trace_ != nullptr) {
        // Indexed by the Gesture value, so the names must keep the order of the enum.
        static constexpr const char* kNames[] = {"tap", "hold", "drag", "sweep"};
        *trace_ << "frame " << frame_ << ": finger " << index << " "
                << kNames[static_cast<int>(f.gesture)] << " for " << f.framesLeft << " frames at ("
                << at.x << ", " << at.y << ") on " << (path.empty() ? "nothing" : path) << "\n";
    }
    pointer_.Down(rt, layout_, kFirstFinger + index, at);
}

void RandomTouch::Step(engine::Runtime& rt, int index) {
    Finger& f = fingers_[static_cast<std::size_t>(index)];
    // Counts down first, so a finger stays down for exactly the frames drawn: with framesLeft 1 it
    // goes down before one frame and lifts before the next.
    if (--f.framesLeft <= 0) {
        pointer_.Up(rt, layout_, kFirstFinger + index, f.position);
        f.down = false;
        return;
    }
    if (f.gesture == Gesture::Tap) return;
    if (f.gesture == Gesture::Hold) {
        // A held finger is never quite still.
        if (Unit() < 0.1f) {
            f.position += Vec2(Between(-1.5f, 1.5f), Between(-1.5f, 1.5f));
            pointer_.Move(rt, layout_, kFirstFinger + index, f.position);
        }
        return;
    }
    // Six in a hundred frames, so a drag turns about every 17 frames. A sweep keeps its first
    // velocity to the end.
    if (f.gesture == Gesture::Drag && Unit() < 0.06f) {
        // A change of mind: another way, another pace, or a pause.
        const float speed = Unit() < 0.2f ? 0.0f : Between(0.5f, 15.0f);
        const float angle = Between(0.0f, 6.2831853f);
        f.velocity = speed * Vec2(std::cos(angle), std::sin(angle));
    }
    // At the border the finger slides along the edge, since only the part of the move that leads
    // outside is cut.
    f.position = glm::clamp(f.position + f.velocity, Vec2(0.0f), layout_.WindowSize());
    pointer_.Move(rt, layout_, kFirstFinger + index, f.position);
}

void RandomTouch::BeforeFrame(engine::Runtime& rt) {
    ++frame_;
    for (int i = 0; i < kFingers; ++i) {
        if (fingers_[static_cast<std::size_t>(i)].down) {
            Step(rt, i);
        } else if (Unit() < kPressChance[static_cast<std::size_t>(i)]) {
            Press(rt, i);
        }
    }
}

void RandomTouch::LiftAll(engine::Runtime& rt) {
    for (int i = 0; i < kFingers; ++i) {
        Finger& f = fingers_[static_cast<std::size_t>(i)];
        if (!f.down) continue;
        pointer_.Up(rt, layout_, kFirstFinger + i, f.position);
        f.down = false;
    }
}

}  // namespace bot
