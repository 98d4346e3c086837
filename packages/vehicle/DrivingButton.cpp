#include "packages/vehicle/DrivingButton.h"

#include "engine/core/ContentError.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/Runtime.h"

namespace vehicle {

std::string_view DrivingButton::ButtonNameOf(Kind kind) {
    switch (kind) {
        case Kind::SteerLeft:
            return kSteerLeftButton;
        case Kind::SteerRight:
            return kSteerRightButton;
        case Kind::Brake:
            return kBrakeButton;
        case Kind::Accelerate:
            return kAccelerateButton;
    }
    return kAccelerateButton;
}

void DrivingButton::SetKind(Kind kind) {
    // A held button hands its hold over to the new name, so nothing stays held behind it.
    const bool pressed = Pressed();
    if (pressed) SetPressed(false);
    kind_ = kind;
    buttonName = std::string(ButtonNameOf(kind));
    switch (kind) {
        case Kind::SteerLeft:
            label = "<";
            break;
        case Kind::SteerRight:
            label = ">";
            break;
        case Kind::Brake:
            label = "BRAKE";
            break;
        case Kind::Accelerate:
            label = "GO";
            break;
    }
    if (pressed) SetPressed(true);
}

bool DrivingButton::Held() const {
    return isHeld || Pressed() ||
           (IsActiveAndEnabled() && GetRuntime().Input().GetButton(buttonName));
}

void DrivingButton::OnUpdate() {
    // The flag holds the virtual button as a finger would; letting the flag go hands the
    // button back to the pointer.
    // Held again every frame, so a pointer let go over a flagged button does not free it.
    if (isHeld) {
        flagHolds_ = true;
        GetRuntime().Input().SetButton(buttonName, true);
    } else if (flagHolds_) {
        flagHolds_ = false;
        GetRuntime().Input().SetButton(buttonName, Pressed());
    }
}

void DrivingButton::OnDisable() {
    InputButton::OnDisable();
    if (flagHolds_) {
        flagHolds_ = false;
        GetRuntime().Input().SetButton(buttonName, false);
    }
}

DrivingButton& DrivingButton::Find(const engine::SceneObject& root, Kind kind) {
    for (DrivingButton* b : root.GetComponentsInChildren<DrivingButton>(true)) {
        if (b->kind_ == kind) return *b;
    }
    throw engine::ContentError("no driving button of kind " + std::string(ButtonNameOf(kind)) +
                               " under \"" + root.Path() + "\"");
}

}  // namespace vehicle
