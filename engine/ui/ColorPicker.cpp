/*
 * Converts between field points and colours and keeps the picker's colour and marker together.
 * Pick goes from point to colour, SetColor from colour to point; both store the new state before
 * they raise onColorChanged, so a listener reads current values. SetPickerColor is the way in by
 * path and changes the colour only after its checks pass.
 */
#include "engine/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine {
namespace {

float Unit(float v) {
    // The finite test comes first because std::clamp lets NaN through; an infinity reads as 0 too,
    // not as 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

Vec4 Clean(const Vec4& c) {
    return Vec4(Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a));
}

}  // namespace

Vec4 ColorPicker::ColorAt(const Vec2& fieldPoint) {
    const float x = Unit(fieldPoint.x);
    const float y = Unit(fieldPoint.y);
    // The pure hue: one of the six ramps between the primaries and secondaries.
    const float h = x * 6.0f;
    const float f = h - std::floor(h);
    Vec3 pure(1, 0, 0);
    // x = 0.25 gives h = 1.5, so ramp 1 at f = 0.5: (0.5, 1, 0). At x = 1, h is 6 and the
    // remainder wraps it to ramp 0, red again.
    switch (static_cast<int>(h) % 6) {
        case 0:
            pure = Vec3(1, f, 0);
            break;
        case 1:
            pure = Vec3(1 - f, 1, 0);
            break;
        case 2:
            pure = Vec3(0, 1, f);
            break;
        case 3:
            pure = Vec3(0, 1 - f, 1);
            break;
        case 4:
            pure = Vec3(f, 0, 1);
            break;
        default:
            pure = Vec3(1, 0, 1 - f);
            break;
    }
    // Both halves meet at the pure hue: y = 0.25 halves it, y = 0.75 mixes it halfway to white.
    const Vec3 c = y <= 0.5f ? pure * (y * 2.0f) : glm::mix(pure, Vec3(1), (y - 0.5f) * 2.0f);
    return Vec4(c, 1.0f);
}

Vec2 ColorPicker::FieldPointOf(const Vec4& color) {
    const Vec4 c = Clean(color);
    const float hi = std::max({c.r, c.g, c.b});
    const float lo = std::min({c.r, c.g, c.b});
    const float d = hi - lo;
    float hue = 0.0f;
    if (d > 0.0f) {
        if (hi == c.r) {
            hue = (c.g - c.b) / d;
            // Between magenta and red the quotient is negative: (1, 0, 0.5) gives -0.5, moved to
            // 5.5.
            if (hue < 0.0f) hue += 6.0f;
        } else if (hi == c.g) {
            hue = (c.b - c.r) / d + 2.0f;
        } else {
            hue = (c.r - c.g) / d + 4.0f;
        }
    }
    float x = hue / 6.0f;
    // Rounding can lift a hue just under 6 to 6 itself; folding it keeps red at the left edge.
    if (x >= 1.0f) x = 0.0f;
    // Saturation has no axis and is lost here: (0.75, 0.25, 0.25) lands on the point of pure red.
    // This is why the colour is stored beside the marker and not read back from it.
    return Vec2(x, (hi + lo) * 0.5f);
}

Vec2 ColorPicker::FieldPointAt(const Vec2& rectMin, const Vec2& rectSize, const Vec2& position) {
    // The lower bound keeps an empty rectangle from dividing by zero.
    const Vec2 size = glm::max(rectSize, Vec2(1e-3f));
    const Vec2 p = (position - rectMin) / size;
    return Vec2(Unit(p.x), Unit(p.y));
}

void ColorPicker::SetColorWithoutNotify(const Vec4& color) {
    color_ = Clean(color);
    marker_ = FieldPointOf(color_);
}

void ColorPicker::SetColor(const Vec4& color) {
    const Vec4 c = Clean(color);
    if (c == color_) return;
    SetColorWithoutNotify(c);
    onColorChanged.RaiseFrom(*this, color_);
}

void ColorPicker::Pick(const Vec2& fieldPoint) {
    const Vec2 p(Unit(fieldPoint.x), Unit(fieldPoint.y));
    const Vec4 c(Vec3(ColorAt(p)), color_.a);
    // The marker stays where the pointer is, also where two points share a colour (black, white).
    marker_ = p;
    if (c == color_) return;
    color_ = c;
    onColorChanged.RaiseFrom(*this, color_);
}

UiResult SetPickerColor(Runtime& rt, std::string_view path, const Vec4& color) {
    SceneObject* o = rt.FindPath(path);
    if (o == nullptr) return UiResult::NotFound;
    ColorPicker* picker = o->GetComponent<ColorPicker>();
    if (picker == nullptr) return UiResult::NoControl;
    if (!picker->IsActiveAndEnabled()) return UiResult::Inactive;
    const UiResult r = UiEvents::Reachable(*o);
    if (r != UiResult::Done) return r;
    if (!picker->interactable) return UiResult::NotInteractable;
    picker->SetColor(color);
    return UiResult::Done;
}

}  // namespace engine
