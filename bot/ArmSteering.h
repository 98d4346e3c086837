#pragma once

#include <array>

#include "bot/Hands.h"
#include "engine/math/Math.h"

namespace game {
class CraneControls;
}

namespace bot {

/// The on-screen sticks that serve the four joints of one robot arm (base, first, second,
/// third), looked up when a player binds.
struct ArmSticks {
    std::array<StickAxis, 4> joints;

    /// Finds the sticks of `arm`'s joint axes in the scene now loaded: for Bind only.
    static ArmSticks Find(engine::Runtime& rt, const game::CraneControls& arm);
};

/// Lets go of every joint stick of an arm; the arm players call it each frame before steering,
/// and when control moves to another arm.
void CentreArmSticks(engine::Runtime& rt, Hands& hands, const ArmSticks& sticks);

/// Pushes the one joint stick of `arm` that, pushed fully one way for a frame, brings `point`
/// (a point carried by the arm) closest to `goal`; leaves the sticks alone when no push helps.
/// Runs each frame from the arm players; it reads the scene only and never allocates. The push
/// looked ahead is one frame of `frameTime` seconds.
void SteerArmToward(engine::Runtime& rt, Hands& hands, const game::CraneControls& arm,
                    const ArmSticks& sticks, const engine::Vec3& point, const engine::Vec3& goal,
                    float frameTime = 1.0f / 60.0f);

}  // namespace bot
