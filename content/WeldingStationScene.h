#pragma once

#include "engine/scene/Runtime.h"

namespace content {

/// Object paths of the welding-station scene that input scripts, tests and benchmarks use.
namespace welding {
/// The scene's name in the build order.
inline constexpr const char* kScene = "WeldingStation";
/// The welding arm, with its CraneControls and motor sound.
inline constexpr const char* kArm = "WeldingArm";
/// The arm's tool head: trigger ball, gripper joint, three tools.
inline constexpr const char* kToolHead = "WeldingArm/Base/First/Second/Third/ToolHead";
/// The welding sparks.
inline constexpr const char* kSparks = "WeldingArm/Sparks";
/// The chassis, with its car-parts controller.
inline constexpr const char* kChassis = "CarChassis";
/// The group of the three weld points.
inline constexpr const char* kWeldPoints = "CarChassis/WeldPoints";
/// The chain lifter, with its CraneLifterScript.
inline constexpr const char* kLifter = "ChainLifter";
/// The lifter's hook: trigger ball and joint.
inline constexpr const char* kHook = "ChainLifter/Hook";
/// The primer pool (found by this name).
inline constexpr const char* kPool = "Dipping Pool";
/// The car holder at the end of the station.
inline constexpr const char* kHolder = "CarHolder";
/// The weld button, shown while the torch touches a weld point.
inline constexpr const char* kWeldButton = "Canvas/WeldButton";
/// The screen area whose drags turn the orbit camera.
inline constexpr const char* kOrbitDrag = "Canvas/OrbitDrag";
/// Number of weld points on the chassis, welded in order.
inline constexpr int kWeldPointCount = 3;
}  // namespace welding

/// Builds the welding station: the event bus and the gameplay manager playing level index 0,
/// the four-joint welding arm with its tool head, the chassis with its weld points and timers,
/// the chain lifter, the primer pool, the car holder, the orbit and map cameras and the screen.
///
/// The arm starts with its base at -20 degrees about the vertical and its first joint raised
/// 15 degrees. Lowering the first joint by 15 degrees (axis "FirstArm" at +1 for 0.5 s) puts
/// the torch on weld point 1; each further turn of the base by +20 degrees (axis "ArmBase" at
/// +1 for 2/3 s) puts it on the next one. Each weld takes 2 s of "Fire1".
void BuildWeldingStation(engine::Runtime& rt);

}  // namespace content
