#pragma once

#include "engine/scene/Runtime.h"

namespace content {

/// Object paths of the gameplay scene that input scripts, the bot and tests use.
namespace paths {
inline constexpr const char* kObjectiveText = "Canvas/ObjectiveText";
inline constexpr const char* kWeldButton = "Canvas/WeldButton";
inline constexpr const char* kPaintButton = "Canvas/PaintButton";
inline constexpr const char* kArmControls = "Canvas/RoboticArmControls";
inline constexpr const char* kArmControlsToggle = "Canvas/ArmControlsToggle";
inline constexpr const char* kRightJoystick = "Canvas/RightJoyStick";
inline constexpr const char* kMap = "Canvas/Map";
inline constexpr const char* kLevels = "Levels";
}  // namespace paths

/// Virtual-input axes of the on-screen joysticks.
namespace axes {
inline constexpr const char* kArmBase = "ArmBase";
inline constexpr const char* kFirstArm = "FirstArm";
inline constexpr const char* kSecondArm = "SecondArm";
inline constexpr const char* kThirdArm = "ThirdArm";
inline constexpr const char* kLifterX = "LifterHorizontal";
inline constexpr const char* kLifterZ = "LifterVertical";
}  // namespace axes

/// Builds the gameplay scene: the event bus, the gameplay manager with its seven level
/// objects (inactive), the objective line, the action buttons, the joystick panels and the
/// cue audio.
void BuildGamePlay(engine::Runtime& rt);

}  // namespace content
