#pragma once

#include <string>

#include "engine/core/Listener.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// Where a control sits on screen: an anchor in the parent's rectangle (0..1 each way), an
/// offset from it in pixels, and a size in pixels.
struct ScreenRect {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0.0f, 0.0f};
    Vec2 size{100.0f, 40.0f};
};

/// Base of the on-screen controls. The window frontend draws them; headless runs click and
/// drag them through UiEvents by object path.
class UIControl : public Component {
public:
    ScreenRect rect;
    Vec4 color{1, 1, 1, 1};

    /// Whether the control is drawn and takes the pointer and UI events while it is active and
    /// enabled; a control with a picture of its own that can be switched off says no then.
    virtual bool Shown() const { return true; }
};

/// A line of text.
class TextLabel : public UIControl {
public:
    std::string text;
    float fontSize = 24.0f;
};

/// A value between a minimum and a maximum. Its listeners run only when the value changes.
class Slider : public UIControl {
public:
    ListenerList<float> onValueChanged;
    bool interactable = true;
    bool wholeNumbers = false;

    float Value() const { return value_; }
    /// Clamps into [Min, Max] and raises onValueChanged when the value differs.
    void SetValue(float value);
    /// Sets without raising the listeners.
    void SetValueWithoutNotify(float value);
    float Min() const { return min_; }
    float Max() const { return max_; }
    void SetMin(float min);
    void SetMax(float max);
    /// 0 at Min, 1 at Max.
    float NormalizedValue() const;

private:
    float Clamp(float v) const;
    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
};

/// A push button. Clicks reach its listeners only while it is interactable and no panel
/// group above it forbids it.
class Button : public UIControl {
public:
    ListenerList<> onClick;
    bool interactable = true;
    /// The outline highlight effect.
    bool outline = false;
    std::string label;
};

/// A picture; hidden by disabling the component. One with no sprite is a plain rectangle of its
/// colour (a veil, a backdrop), or a card when it is a panel: framed, dark, with a faint grid.
class Image : public UIControl {
public:
    std::string sprite;
    float fillAmount = 1.0f;
    bool panel = false;
};

/// Groups the controls below it: their alpha, whether they take clicks, and whether they
/// block the pointer at all.
class PanelGroup : public UIControl {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksInput = true;
    /// Spans the whole width of what it lies in (the window, for a group on a canvas) in a
    /// window of any shape, instead of its own width at the layout's scale: a strip along an
    /// edge whose controls anchored left and right stay at the window's sides.
    bool spansWidth = false;
    /// Spans the whole height of what it lies in, as spansWidth does the width; with both, a
    /// screen of its own whose controls keep to the window's edges and corners.
    bool spansHeight = false;
};

/// A pointer movement on a drag surface.
struct DragEvent {
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
};

/// A screen area that reports drags and their ends.
class DragSurface : public UIControl {
public:
    /// Covers the whole of what it lies in (the window, for a surface on a canvas) in a window
    /// of any shape, instead of its own size at the layout's scale; the controls laid over it
    /// still take their own presses.
    bool fillsParent = false;
    ListenerList<const DragEvent&> onDrag;
    ListenerList<const DragEvent&> onEndDrag;
};

/// An on-screen button that holds a virtual-input button down while it is pressed.
class InputButton : public UIControl {
public:
    std::string buttonName;
    std::string label;

    /// Pressed or let go by the pointer (or an input script).
    void SetPressed(bool pressed);
    bool Pressed() const { return pressed_; }

protected:
    void OnDisable() override;

private:
    bool pressed_ = false;
};

/// An on-screen joystick that feeds two virtual-input axes with its stick position.
class Joystick : public UIControl {
public:
    std::string horizontalAxis;
    std::string verticalAxis;

    /// Moves the stick; each value is clamped to [-1, 1].
    void SetStick(const Vec2& value);
    Vec2 Stick() const { return stick_; }

protected:
    void OnDisable() override;

private:
    Vec2 stick_{0, 0};
};

/// Result of a UI event sent by object path.
enum class UiResult { Done, NotFound, Inactive, NoControl, NotInteractable, Blocked, Covered };
const char* ToString(UiResult result);

/// The UI event layer: clicks, slider moves and drags by object path, obeying active flags,
/// interactable flags and panel groups. The window frontend and input scripts both use it.
class UiEvents {
public:
    static UiResult Click(Runtime& rt, std::string_view path);
    /// A click as a pointer would make it at the button's centre on the 1280x720 screen, for
    /// clicks by path (input scripts, the bot): a control drawn over that point (an open
    /// dialog's backdrop, a full-screen ad) takes the press, and the button is not reached.
    static UiResult PointerClick(Runtime& rt, std::string_view path);
    static UiResult SetSlider(Runtime& rt, std::string_view path, float value);
    static UiResult Drag(Runtime& rt, std::string_view path, const DragEvent& event);
    static UiResult EndDrag(Runtime& rt, std::string_view path, const DragEvent& event);
    /// Presses or lets go of an on-screen input button; letting go always reaches it.
    static UiResult Press(Runtime& rt, std::string_view path, bool pressed);
    /// Moves an on-screen joystick; centring always reaches it.
    static UiResult Stick(Runtime& rt, std::string_view path, const Vec2& value);
    /// Whether panel groups on the object or above it let input reach it.
    static UiResult Reachable(const SceneObject& object);
};

}  // namespace engine
