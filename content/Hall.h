#pragma once

#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace content {

/// The factory hall around the row of stations: the floor's painted lanes and hazard stripes
/// at each station's edge, the walls with their window bands, the roof with its trusses,
/// skylights and rows of glowing lamps, the conveyor behind the stations with cars on it at
/// each station's stage, and a sign over each station naming it.
///
/// It is one root object named "Hall" holding a few renderers, each one merged mesh with a
/// material slot per surface, made once and shared by every scene that builds the hall. It
/// casts no shadows, holds no colliders or bodies and runs nothing, so a headless frame pays
/// nothing for it. Every scene stands in the same hall: the stations' origins are those of
/// `stations::StationOrigin`, so a scene whose work is at the origin stands at the first bay.
engine::SceneObject& BuildHall(engine::Runtime& rt);

/// The test track's layout, in the track's own frame (the road along +z, its top at y = 0).
struct TrackPlan {
    float roadWidth = 9.0f;
    float roadLength = 140.0f;
    /// The barriers' inner faces, their height and thickness.
    float innerHalfWidth = 8.5f;
    float innerHalfLength = 72.0f;
    float barrierHeight = 1.2f;
    float barrierThickness = 0.6f;
    /// Where the car starts and where the finish arch stands.
    float startZ = -60.0f;
    float finishZ = 7.0f;
    /// How far the grass reaches from the road's middle, across and along.
    float grassHalfWidth = 40.0f;
    float grassHalfLength = 90.0f;
    /// Where the track's frame stands in the hall's world (turned with it): the factory's
    /// outside is drawn round the hall from there.
    engine::Vec3 origin{0.0f};
};

/// The test track's look under `parent` (its frame): grass beside the road, red and white
/// kerbs, barriers of red and white blocks over the barriers' volumes, the start gate with the
/// station's name over the road and FINISH on the arch's banner; and the factory seen from the
/// road (CAR FACTORY on the hall's end wall over a roller door, finished cars parked in a lot
/// beside the road, chimneys and a water tower), casting no shadows. Two merged renderers,
/// drawn only; the colliders are the station's own.
engine::SceneObject& BuildTrackDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                        const TrackPlan& plan);

/// What stands round the engine test bench, under `parent` at `at` (the bench's middle) turned
/// `yaw` degrees (its car facing -z before the turn): the ENGINE TEST board hung over it, the
/// exhaust extractor's hose, a diagnostic trolley wired to the engine and the end of the line
/// bringing finished cars along the wall behind. One merged renderer, drawn only, casting no
/// shadows.
engine::SceneObject& BuildBenchDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                        const engine::Vec3& at, float yaw);

/// A welding cell on the floor at `at`, turned `yaw` degrees: a body on its jig, along x, with
/// two robot arms at work over it from its +z side, for views of the hall where no station is built. One merged
/// renderer, drawn only, casting no shadows.
engine::SceneObject& BuildWeldingCell(engine::Runtime& rt, const engine::Vec3& at, float yaw);

/// A stretch of the line standing on the floor at `at`, turned `yaw` degrees: the belt along
/// x with three cars on it at their stages, and a board hung over it with `text` (capitals) on
/// its -z face, for views of the hall that miss the line along its wall. One merged renderer,
/// drawn only, casting no shadows.
engine::SceneObject& BuildLineBay(engine::Runtime& rt, std::string_view text,
                                  const engine::Vec3& at, float yaw);

/// The hall's inside, in world space: the floor between the walls and the height of the roof.
namespace hall {
inline constexpr float kMinX = -14.0f;
inline constexpr float kMaxX = 132.0f;
inline constexpr float kMinZ = -18.0f;
inline constexpr float kMaxZ = 23.0f;
inline constexpr float kRoof = 16.0f;
}  // namespace hall

}  // namespace content
