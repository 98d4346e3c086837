#pragma once

#include <string_view>

#include "engine/core/Listener.h"
#include "engine/math/Math.h"
#include "engine/ui/Controls.h"

namespace engine {

/// A colour field: across it (x, 0 to 1) run the hues from red through yellow, green, cyan,
/// blue and magenta back to red; up it (y, 0 at the bottom) the brightness runs from black
/// through the pure hue (at 0.5) to white. The pointer picks the colour under it; input scripts
/// and code set a colour directly. Its listeners run only when the colour actually changes, as a
/// slider's do.
class ColorPicker : public UIControl {
public:
    /// Raised with the new colour after every change; filled by the scene's content.
    ListenerList<const Vec4&> onColorChanged;
    /// Whether the pointer and input scripts may change the colour.
    bool interactable = true;

    /// The current colour (red, green, blue, alpha, each 0 to 1); opaque white until set.
    Vec4 Color() const { return color_; }
    /// Clamps each component into [0, 1] (a non-finite one reads as 0) and raises
    /// onColorChanged when the colour differs; the marker moves to the colour's place.
    void SetColor(const Vec4& color);
    /// Sets without raising the listeners.
    void SetColorWithoutNotify(const Vec4& color);
    /// Picks the colour at a point of the field (each axis clamped to [0, 1]), as the pointer
    /// does; the alpha stays as it is.
    void Pick(const Vec2& fieldPoint);
    /// Where the marker sits in the field: the point of the current colour.
    Vec2 Marker() const { return marker_; }

    /// The opaque colour at a point of the field (each axis clamped to [0, 1]).
    static Vec4 ColorAt(const Vec2& fieldPoint);
    /// The field point whose colour is nearest `color` in hue and brightness (greys lie at
    /// hue 0).
    static Vec2 FieldPointOf(const Vec4& color);
    /// The field point under a pointer at `position`, for a field drawn in the rectangle from
    /// `rectMin` (its lower left corner, y up) with `rectSize`; outside points clamp to its edge.
    static Vec2 FieldPointAt(const Vec2& rectMin, const Vec2& rectSize, const Vec2& position);

private:
    Vec4 color_{1, 1, 1, 1};
    Vec2 marker_{0, 1};
};

/// Sets a colour picker by object path, obeying active flags, its interactable flag and panel
/// groups (as UiEvents does for the other controls). Input scripts and the bot use it.
UiResult SetPickerColor(Runtime& rt, std::string_view path, const Vec4& color);

}  // namespace engine
