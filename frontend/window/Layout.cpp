/*
 * Works out where a UI control sits in window pixels and how much its panels fade it. A rectangle
 * is placed within that of the nearest ancestor with a control, which is found the same way, up to
 * the window itself. Nothing is cached, so each call follows the current tree.
 */
#include "frontend/window/Layout.h"

#include <algorithm>

namespace frontend {
namespace {

const engine::UIControl* FirstControl(const engine::SceneObject& object) {
    return object.GetComponent<engine::UIControl>();
}

}  // namespace

// Each side counts as at least 1 pixel, so an empty window does not bring the scale to 0. The
// smaller ratio wins: twice the reference width at the same height gives 1.
UiLayout::UiLayout(engine::Vec2 windowSize)
    : windowSize_(glm::max(windowSize, engine::Vec2(1.0f))),
      scale_(std::min(windowSize_.x / kReferenceSize.x, windowSize_.y / kReferenceSize.y)) {}

PixelRect UiLayout::RectOf(const engine::UIControl& control) const {
    return RectOfObject(control.Owner(), control);
}

PixelRect UiLayout::ParentRect(const engine::SceneObject& object) const {
    for (const engine::SceneObject* p = object.Parent(); p != nullptr; p = p->Parent()) {
        if (const engine::UIControl* c = FirstControl(*p)) return RectOfObject(*p, *c);
    }
    return PixelRect{{0, 0}, windowSize_};
}

PixelRect UiLayout::RectOfObject(const engine::SceneObject& object,
                                 const engine::UIControl& control) const {
    const bool isPanel = dynamic_cast<const engine::PanelGroup*>(&control) != nullptr;
    bool hasControlAbove = false;
    for (const engine::SceneObject* p = object.Parent(); p != nullptr && !hasControlAbove;
         p = p->Parent()) {
        hasControlAbove = FirstControl(*p) != nullptr;
    }
    // An outermost panel fills the window, whatever its own rect says.
    if (isPanel && !hasControlAbove) return PixelRect{{0, 0}, windowSize_};

    const PixelRect parent = ParentRect(object);
    const engine::ScreenRect& r = control.rect;
    const engine::Vec2 point = parent.min + parent.Size() * r.anchor + r.offset * scale_;
    const engine::Vec2 size = r.size * scale_;
    // Panels hang from their anchor point; controls sit centred on it.
    const engine::Vec2 pivot = isPanel ? r.anchor : engine::Vec2(0.5f);
    // With a parent from 0 to 800, anchor 0.5, offset 10 and scale 2, the point is 420. A size of
    // 100 becomes 200, so a control spans 320 to 520.
    const engine::Vec2 min = point - size * pivot;
    return PixelRect{min, min + size};
}

float UiLayout::GroupAlpha(const engine::SceneObject& object) {
    float alpha = 1.0f;
    for (const engine::SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        o->ForEachComponent<engine::PanelGroup>([&alpha](const engine::PanelGroup& g) {
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. A disabled group leaves the alpha
            // as it is.
            if (g.Enabled()) alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
        });
    }
    return alpha;
}

}  // namespace frontend
