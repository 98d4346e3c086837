#pragma once

#include <string_view>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"

namespace vehicle {

/// Virtual-input buttons of the driving inputs: the on-screen driving buttons hold them and
/// the window's drive keys (arrows or WASD while a car has control) hold them too; car
/// controllers with control read them.
inline constexpr std::string_view kSteerLeftButton = "SteerLeft";
inline constexpr std::string_view kSteerRightButton = "SteerRight";
inline constexpr std::string_view kBrakeButton = "Brake";
inline constexpr std::string_view kAccelerateButton = "Accelerate";

/// An on-screen driving button: an input button that holds the virtual-input button of its
/// kind while the pointer presses it or while its held flag is set. It shows and takes the
/// pointer only while its image is enabled; the held flag works either way.
class DrivingButton : public engine::InputButton {
public:
    /// The four driving inputs a button can hold.
    enum class Kind { SteerLeft, SteerRight, Brake, Accelerate };

    /// An accelerate button until SetKind says otherwise.
    DrivingButton() { SetKind(Kind::Accelerate); }

    /// What the button does; SetKind also names its virtual-input button and its label.
    Kind GetKind() const { return kind_; }
    void SetKind(Kind kind);

    /// The held flag: while true the button counts as held, pressed or not. Set by the levels.
    bool isHeld = false;

    /// The button's picture: enabling it shows the button and lets it take touches.
    void SetImageEnabled(bool enabled) { imageEnabled_ = enabled; }
    bool ImageEnabled() const { return imageEnabled_; }
    bool Shown() const override { return imageEnabled_; }

    /// Held now: by its flag, the pointer or its virtual-input button.
    bool Held() const;

    /// The first driving button of `kind` on `root` or below it, inactive ones included; throws
    /// ContentError when there is none.
    static DrivingButton& Find(const engine::SceneObject& root, Kind kind);
    /// The virtual-input button of a kind.
    static std::string_view ButtonNameOf(Kind kind);

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    Kind kind_ = Kind::Accelerate;
    bool imageEnabled_ = false;
    bool flagHolds_ = false;  // whether the held flag holds the virtual button now
};

}  // namespace vehicle
