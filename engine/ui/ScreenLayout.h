#pragma once

#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"

namespace engine {

/// A rectangle in window pixels, origin at the bottom-left corner, y up (the pointer's and the
/// cameras' screen space).
struct PixelRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    Vec2 Center() const { return (min + max) * 0.5f; }
    Vec2 Size() const { return max - min; }
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// Places UI controls in a window. Content lays the screen out for a 1280x720 reference; one
/// uniform scale keeps it inside any window (round controls stay round) and anchors follow the
/// window's real edges. A panel group on a root object is a canvas and covers the window; any
/// other panel group puts its own anchor point at anchor + offset (a strip anchored at the
/// bottom-left corner starts there), across the whole width it lies in when it spans it; every
/// other control is centred on anchor + offset.
class UiLayout {
public:
    static constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

    /// A layout for a window of `windowSize` pixels.
    explicit UiLayout(Vec2 windowSize);

    Vec2 WindowSize() const { return windowSize_; }
    /// Window pixels per reference pixel.
    float Scale() const { return scale_; }
    /// Where `control` lies in the window, through the rectangles of the controls above it.
    PixelRect RectOf(const UIControl& control) const;

    /// Product of the alpha of every enabled panel group on the object and above it.
    static float GroupAlpha(const SceneObject& object);

private:
    PixelRect RectOfObject(const SceneObject& object, const UIControl& control) const;
    PixelRect ParentRect(const SceneObject& object) const;

    Vec2 windowSize_;
    float scale_;
};

/// The topmost visible control under `position` that takes the pointer, or null: what a press
/// there reaches, in the window and in headless clicks alike. Controls under a panel group that
/// blocks no input, and fully transparent ones, let it through; a dialog's backdrop or a
/// full-screen ad takes it. Walks the hierarchy in place, with no list made.
UIControl* ControlAt(const Runtime& rt, const UiLayout& layout, Vec2 position);

}  // namespace engine
