/*
 * Turns the anchors, offsets and sizes of controls into window rectangles, and finds which control
 * a press at a point reaches. A rectangle is worked out from the ancestors on every call and
 * nothing is cached, so moving or reparenting an object shows at once. The hit test walks the
 * hierarchy in drawing order over those same rectangles, and headless clicks run it too, against a
 * layout of the reference size.
 */
#include "engine/ui/ScreenLayout.h"

#include <algorithm>

#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/LinkLabel.h"

namespace engine {
namespace {

// Stands for the whole object when its children are laid out, even if the object holds further
// controls.
const UIControl* FirstControl(const SceneObject& object) {
    return object.GetComponent<UIControl>();
}

// Round controls take the pointer inside their circle only, so neighbours can sit close.
bool IsRound(const UIControl& c) {
    return dynamic_cast<const InputButton*>(&c) != nullptr ||
           dynamic_cast<const Joystick*>(&c) != nullptr;
}

// Plain images are in the list so that a backdrop stops a press; a control of a kind not listed
// lets it through to what lies below.
bool TakesPointer(const UIControl& c) {
    return dynamic_cast<const InputButton*>(&c) != nullptr ||
           dynamic_cast<const Joystick*>(&c) != nullptr ||
           dynamic_cast<const Button*>(&c) != nullptr ||
           dynamic_cast<const Slider*>(&c) != nullptr ||
           dynamic_cast<const DragSurface*>(&c) != nullptr ||
           dynamic_cast<const ColorPicker*>(&c) != nullptr ||
           dynamic_cast<const LinkLabel*>(&c) != nullptr ||
           dynamic_cast<const Image*>(&c) != nullptr;
}

bool Hits(const UIControl& c, const PixelRect& r, Vec2 p) {
    if (!IsRound(c)) return r.Contains(p);
    // The circle is inscribed in the shorter side: a 100 by 60 rectangle is hit within 30 pixels
    // of its centre.
    const float radius = std::min(r.Size().x, r.Size().y) * 0.5f;
    return glm::length(p - r.Center()) <= radius;
}

// Later controls draw over earlier ones, so the last hit in hierarchy order is the topmost.
void TopmostIn(const SceneObject& object, const UiLayout& layout, Vec2 position, UIControl*& top) {
    if (object.DestroyPending() || !object.ActiveInHierarchy()) return;
    object.ForEachComponent<UIControl>([&](UIControl& c) {
        if (!c.IsActiveAndEnabled() || !c.Shown() || !TakesPointer(c)) return;
        const UiResult reach = UiEvents::Reachable(c.Owner());
        // Other refusals still count as a hit, and interactable is not looked at, so a greyed-out
        // button goes on covering what is under it.
        if (reach == UiResult::Blocked || reach == UiResult::Inactive) return;
        if (UiLayout::GroupAlpha(c.Owner()) * c.color.a <= 0.0f) return;
        if (Hits(c, layout.RectOf(c), position)) top = &c;
    });
    for (const SceneObject* child : object.Children()) TopmostIn(*child, layout, position, top);
}

}  // namespace

// The floor of one pixel keeps the scale above zero for code that divides by it. The tighter axis
// decides: a 1920x1440 window gives min(1.5, 2) = 1.5.
UiLayout::UiLayout(Vec2 windowSize)
    : windowSize_(glm::max(windowSize, Vec2(1.0f))),
      scale_(std::min(windowSize_.x / kReferenceSize.x, windowSize_.y / kReferenceSize.y)) {}

PixelRect UiLayout::RectOf(const UIControl& control) const {
    return RectOfObject(control.Owner(), control);
}

// Objects without a control are passed over. The recursion with RectOfObject ends because each
// round starts further up.
PixelRect UiLayout::ParentRect(const SceneObject& object) const {
    for (const SceneObject* p = object.Parent(); p != nullptr; p = p->Parent()) {
        if (const UIControl* c = FirstControl(*p)) return RectOfObject(*p, *c);
    }
    return PixelRect{{0, 0}, windowSize_};
}

PixelRect UiLayout::RectOfObject(const SceneObject& object, const UIControl& control) const {
    // A panel with no control anywhere above it is a canvas, even when plain objects sit above it;
    // its own rect is then ignored.
    const bool isPanel = dynamic_cast<const PanelGroup*>(&control) != nullptr;
    bool hasControlAbove = false;
    for (const SceneObject* p = object.Parent(); p != nullptr && !hasControlAbove;
         p = p->Parent()) {
        hasControlAbove = FirstControl(*p) != nullptr;
    }
    if (isPanel && !hasControlAbove) return PixelRect{{0, 0}, windowSize_};

    const PixelRect parent = ParentRect(object);
    if (const auto* drag = dynamic_cast<const DragSurface*>(&control);
        drag != nullptr && drag->fillsParent) {
        return parent;
    }
    const ScreenRect& r = control.rect;
    // The anchor is a fraction of the parent and is not scaled; offset and size are. In a 1280x720
    // parent at scale 1, anchor (1, 1), offset (-100, -50) and size (160, 60) give the point
    // (1180, 670): a control spans (1100, 640) to (1260, 700), a panel (1020, 610) to (1180, 670).
    const Vec2 point = parent.min + parent.Size() * r.anchor + r.offset * scale_;
    const Vec2 size = r.size * scale_;
    // Panels hang from their anchor point; controls sit centred on it.
    const Vec2 pivot = isPanel ? r.anchor : Vec2(0.5f);
    Vec2 min = point - size * pivot;
    Vec2 max = min + size;
    if (isPanel && static_cast<const PanelGroup&>(control).spansWidth) {
        min.x = parent.min.x;
        max.x = parent.max.x;
    }
    if (isPanel && static_cast<const PanelGroup&>(control).spansHeight) {
        min.y = parent.min.y;
        max.y = parent.max.y;
    }
    return PixelRect{min, max};
}

float UiLayout::GroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        o->ForEachComponent<PanelGroup>([&alpha](const PanelGroup& g) {
            if (g.Enabled()) alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
        });
    }
    return alpha;
}

UIControl* ControlAt(const Runtime& rt, const UiLayout& layout, Vec2 position) {
    UIControl* top = nullptr;
    // The result carries over from root to root, so a later root's control wins over an earlier
    // one's.
    for (const SceneObject* root : rt.Roots()) TopmostIn(*root, layout, position, top);
    return top;
}

UiResult UiEvents::PointerClick(Runtime& rt, std::string_view path) {
    SceneObject* o = rt.FindPath(path);
    Button* b = o != nullptr ? o->GetComponent<Button>() : nullptr;
    // Whatever keeps the button from a click of its own is said first.
    if (b == nullptr || !b->IsActiveAndEnabled() || !b->Shown() || !b->interactable ||
        Reachable(*o) != UiResult::Done) {
        return Click(rt, path);
    }
    const UiLayout layout(UiLayout::kReferenceSize);
    const UIControl* top = ControlAt(rt, layout, layout.RectOf(*b).Center());
    // With nothing hit, as when the button is fully transparent, the click still goes ahead.
    if (top != nullptr && top != b) return UiResult::Covered;
    return Click(rt, path);
}

}  // namespace engine
