#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"

namespace engine {

/// Turns pointer presses, moves and releases (the mouse and each finger) into UI events on the
/// control under the pointer: input buttons are held while pressed, joysticks follow the
/// pointer, buttons click when let go over them, sliders take the pointer's x, drag surfaces
/// get drags, link labels click the link let go on. A pointer keeps the control it pressed until it
/// is let go.
class ScreenPointer {
public:
    /// Pointer id of the mouse; fingers use their own ids.
    static constexpr std::int64_t kMouse = -1;

    /// The topmost visible control under `position` that takes the pointer, or null. Controls
    /// under a panel group that blocks no input, and fully transparent ones, let it through.
    static UIControl* ControlAt(Runtime& rt, const UiLayout& layout, Vec2 position);

    /// Where a joystick's stick is for a pointer at `position`, each axis in [-1, 1].
    static Vec2 StickValue(const PixelRect& rect, Vec2 position);
    /// How far a joystick's knob travels from the centre at full stick, in pixels.
    static float StickTravel(const PixelRect& rect);

    void Down(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position);
    void Move(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position);
    void Up(Runtime& rt, const UiLayout& layout, std::int64_t pointer, Vec2 position);
    /// Lets go of everything (the window lost focus).
    void ReleaseAll(Runtime& rt, const UiLayout& layout);

    /// Whether some pointer holds `control` now.
    bool Holds(const UIControl& control) const;
    /// Whether `pointer` is down on a drag surface (a finger turning the camera).
    bool Drags(std::int64_t pointer) const;
    /// Whether any pointer is down.
    bool AnyDown() const { return !captures_.empty(); }

private:
    struct Capture {
        std::int64_t pointer = kMouse;
        Ref<UIControl> control;  // null: pressed on nothing
        std::string path;
        Vec2 last{0, 0};
        Vec2 start{0, 0};
        bool dragged = false;
    };

    Capture* Find(std::int64_t pointer);
    void Follow(Runtime& rt, const UiLayout& layout, Capture& capture, Vec2 position);
    void Finish(Runtime& rt, const UiLayout& layout, Capture& capture, Vec2 position,
                bool cancelled);

    std::vector<Capture> captures_;
};

}  // namespace engine
