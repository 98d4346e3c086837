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

/// What an arm player remembers of a way round. Pushing the stick that helps most each frame
/// can end where no push helps though the goal is far (the arm folded at a limit, the goal
/// behind it): then the joint angles that bring the point nearest the goal are looked for once,
/// and each joint (the wrist too) is turned to its angle before pushing greedily again, as a
/// player would fold the arm back and swing it round.
struct ArmDetour {
    /// Turning the joints to `target`.
    bool active = false;
    /// The last look, for a goal no further than a hand from `goal`, found no better angles:
    /// no look is made again until the goal moves.
    bool futile = false;
    engine::Vec3 goal{0.0f};
    /// Local rotations of the base, the first and the second joint and the wrist to turn to.
    std::array<engine::Quat, 4> target{};
    /// Looks made so far (for tests).
    int looks = 0;
};

/// Pushes the one joint stick of `arm` that, pushed fully one way for a frame, brings `point`
/// (a point carried by the arm) closest to `goal`, as the arm would turn it (a joint held at a
/// limit does not turn). With `detour`, where no push helps and the goal is still far, it turns
/// the arm round to better angles first (ArmDetour). Runs each frame from the arm players; it
/// reads the scene only and never allocates. The push looked ahead is one frame of `frameTime`
/// seconds.
void SteerArmToward(engine::Runtime& rt, Hands& hands, const game::CraneControls& arm,
                    const ArmSticks& sticks, const engine::Vec3& point, const engine::Vec3& goal,
                    float frameTime = 1.0f / 60.0f, ArmDetour* detour = nullptr);

}  // namespace bot
