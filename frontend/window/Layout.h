#pragma once

#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"

namespace frontend {

/// A rectangle in window pixels, origin at the bottom-left corner, y up (the pointer's and the
/// cameras' screen space).
struct PixelRect {
    engine::Vec2 min{0, 0};
    engine::Vec2 max{0, 0};

    engine::Vec2 Center() const { return (min + max) * 0.5f; }
    engine::Vec2 Size() const { return max - min; }
    bool Contains(const engine::Vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// Places UI controls in a window. Content lays the screen out for a 1280x720 reference; one
/// uniform scale keeps it inside any window (round controls stay round) and anchors follow the
/// window's real edges. A panel group on a root object is a canvas and covers the window; any
/// other panel group puts its own anchor point at anchor + offset (a strip anchored at the
/// bottom-left corner starts there); every other control is centred on anchor + offset.
class UiLayout {
public:
    static constexpr engine::Vec2 kReferenceSize{1280.0f, 720.0f};

    /// A layout for a window of `windowSize` pixels.
    explicit UiLayout(engine::Vec2 windowSize);

    engine::Vec2 WindowSize() const { return windowSize_; }
    /// Window pixels per reference pixel.
    float Scale() const { return scale_; }
    /// Where `control` lies in the window, through the rectangles of the controls above it.
    PixelRect RectOf(const engine::UIControl& control) const;

    /// Product of the alpha of every enabled panel group on the object and above it.
    static float GroupAlpha(const engine::SceneObject& object);

private:
    PixelRect RectOfObject(const engine::SceneObject& object,
                           const engine::UIControl& control) const;
    PixelRect ParentRect(const engine::SceneObject& object) const;

    engine::Vec2 windowSize_;
    float scale_;
};

}  // namespace frontend
