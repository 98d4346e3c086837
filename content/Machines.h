#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace content {

/// The robot arm as the stations build it: a pedestal, a base turning about the vertical, two
/// tilting links and a wrist, and at its end the tool head with its trigger ball, gripper joint
/// and three tools (torch, paint nozzle, gripper).
struct RobotArm {
    game::CraneControls* controls = nullptr;
    engine::SceneObject* base = nullptr;
    engine::SceneObject* first = nullptr;
    engine::SceneObject* toolHead = nullptr;
};

/// The arm's build, for stations that place work within its reach.
namespace arm {
inline constexpr float kShoulderHeight = 2.0f;
inline constexpr float kFirstLink = 1.5f;
inline constexpr float kSecondLink = 1.5f;
inline constexpr float kTorchReach = 0.3f;
/// Start pose: base yaw, first joint raised, elbow bent.
inline constexpr float kStartYaw = -20.0f;
inline constexpr float kStartTilt = 15.0f;
inline constexpr float kElbow = -45.0f;
}  // namespace arm

/// Gives an arm whose joints and tool head are built its sparks (under `root`, beside the
/// joints), its motor sound on `root` and its controls over the four joints; the arm builders
/// run it last, once `tool` is on the tool head.
void FinishRobotArm(engine::Runtime& rt, engine::SceneObject& root, engine::SceneObject& second,
                    engine::SceneObject& third, game::RobotTriggerScript& tool, RobotArm& arm);

/// Builds a robot arm as a child of `parent` (or a root) named `name`, standing at `position`
/// and facing `heading` degrees about the vertical, driven by the arm sticks' axes.
RobotArm BuildRobotArm(engine::Runtime& rt, const char* name, engine::SceneObject* parent,
                       const engine::Vec3& position, float heading);

/// Where the arm's tool head is with the base at `yaw` (local), the first joint at `tilt` and
/// the elbow at `elbow`, without changing the arm: for placing work within its reach.
engine::Vec3 ToolHeadAt(const RobotArm& arm, float yaw, float tilt, float elbow);

/// The lowest pitch, in degrees, that keeps an orbit camera circling `distance` from a point
/// `pivotHeight` above the floor at least kOrbitFloorClearance above the floor: the orbit
/// camera's `yMinLimit` for a scene whose lowest point circled is at `pivotHeight`.
float OrbitPitchAboveFloor(float pivotHeight, float distance);
/// How far above the floor an orbit camera stays at its lowest pitch: clear of its near plane.
inline constexpr float kOrbitFloorClearance = 0.6f;

/// Builds an overhead chain lifter named `name` under `parent` at `position`, with its hook
/// hanging `chain` below the trolley, kept inside `bounds`, and its ground indicator.
game::CraneLifterScript& BuildChainLifter(engine::Runtime& rt, const char* name,
                                          engine::SceneObject* parent, const engine::Vec3& position,
                                          float chain,
                                          const game::CraneLifterScript::LifterBoundry& bounds);

}  // namespace content
