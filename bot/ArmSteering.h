#pragma once

#include "engine/math/Math.h"

namespace engine {
class VirtualInput;
}
namespace game {
class CraneControls;
}

namespace bot {

/// Lets go of every joint stick of `arm`; the arm players call it each frame before steering,
/// and when control moves to another arm.
void CentreArmSticks(engine::VirtualInput& input, const game::CraneControls& arm);

/// Pushes the one joint stick of `arm` that, pushed fully one way for a frame, brings `point`
/// (a point carried by the arm) closest to `goal`; leaves the sticks alone when no push helps.
/// Runs each frame from the arm players; it reads the scene only and never allocates. The push
/// looked ahead is one frame of `frameTime` seconds.
void SteerArmToward(engine::VirtualInput& input, const game::CraneControls& arm,
                    const engine::Vec3& point, const engine::Vec3& goal,
                    float frameTime = 1.0f / 60.0f);

}  // namespace bot
