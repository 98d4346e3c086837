/*
 * Turns the bot's decisions into calls on the virtual input and the UI event layer. The lookups
 * made at bind time store an axis name or object path, and the DirectHands methods act on that
 * alone, without touching the weak control reference. Those that return a bool report true only
 * for UiResult::Done.
 */
#include "bot/Hands.h"

#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"

namespace bot {

ControlRef::ControlRef(engine::UIControl* c) : control(c) {
    // A null control leaves the path empty, so Bound() is false.
    if (c != nullptr) path = c->Owner().Path();
}

StickAxis StickAxis::Find(engine::Runtime& rt, std::string_view axis) {
    StickAxis found;
    found.axis = std::string(axis);
    if (axis.empty()) return found;
    for (engine::Joystick* j : rt.FindComponents<engine::Joystick>(true)) {
        if (j->horizontalAxis == axis || j->verticalAxis == axis) {
            found.stick = ControlRef(j);
            // The horizontal name wins if a stick has the same name on both axes.
            found.component = j->horizontalAxis == axis ? 0 : 1;
            break;
        }
    }
    return found;
}

const std::string& Hands::Failure() const {
    // Static, because the caller receives a reference that must outlive this call.
    static const std::string kNone;
    return kNone;
}

void DirectHands::SetAxis(engine::Runtime& rt, const StickAxis& axis, float value) {
    rt.Input().SetAxis(axis.axis, value);
}

void DirectHands::Hold(engine::Runtime& rt, const ControlRef& button, bool held) {
    engine::UiEvents::Press(rt, button.path, held);
}

bool DirectHands::Click(engine::Runtime& rt, const ControlRef& button) {
    return engine::UiEvents::PointerClick(rt, button.path) == engine::UiResult::Done;
}

bool DirectHands::SetSlider(engine::Runtime& rt, const ControlRef& slider, float value) {
    return engine::UiEvents::SetSlider(rt, slider.path, value) == engine::UiResult::Done;
}

bool DirectHands::PickColor(engine::Runtime& rt, const ControlRef& picker,
                            const engine::Vec4& colour) {
    return engine::SetPickerColor(rt, picker.path, colour) == engine::UiResult::Done;
}

void DirectHands::LetGo(engine::Runtime& rt) {
    rt.Input().ReleaseAll();
}

}  // namespace bot
