#pragma once

#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/CarPartsController.h"

namespace content {

/// Makes a place the player must reach stand out from across the hall: a glowing halo on the
/// place and an arrow floating above it, pointing down at it. Both pulse with the game's
/// clock from the moment it shows (so every run draws the same picture), and the arrow bobs and turns.
/// It lives on the arrow's object; whoever shows and hides the target's marker shows and
/// hides the beacon with it. Each beacon has its own materials, made when it is built, so a
/// frame only writes numbers into them.
class TargetBeacon : public engine::Component {
public:
    /// Seconds of one pulse.
    static constexpr float kPeriod = 1.2f;
    /// How far the arrow bobs up and down about its place.
    static constexpr float kBob = 0.12f;

    /// The materials that glow, pulsed together, and the glow they reach at the top of a pulse.
    std::vector<std::shared_ptr<engine::Material>> glowing;
    engine::Vec4 glow{1.0f};
    /// Where the arrow rests, in its parent's space.
    engine::Vec3 rest{0.0f};
    /// The halo's half sizes (zero for none): the arrow's first sibling, breathing with the
    /// pulse.
    engine::Vec3 halo{0.0f};

    /// A place the car is set down on: the beacon goes once this car stands there (its
    /// station is over). Empty for targets that their own marker hides.
    engine::Ref<game::CarPartsController> setDown;

    /// 0 at the dimmest, 1 at the brightest, from the game's clock since the beacon last showed:
    /// it shows at its brightest, and looks the same a given time after it shows in every run,
    /// however long the scene took to come to it.
    float Pulse() const;

protected:
    void OnEnable() override;
    void OnUpdate() override { Apply(); }

private:
    void Apply();

    double shownAt_ = 0.0;
};

/// The beacons' colours: a weld point, the place a part goes, a place the car is taken to
/// (the pool, the holder, the finish).
inline constexpr engine::Vec4 kWeldBeacon{0.25f, 0.95f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kSlotBeacon{0.35f, 1.0f, 0.45f, 1.0f};
inline constexpr engine::Vec4 kPlaceBeacon{1.0f, 0.85f, 0.2f, 1.0f};

/// Where a beacon goes: from the object it is built under, along the axes of that object's
/// parent.
struct BeaconPlace {
    /// The target's own point: the halo's centre.
    engine::Vec3 at{0.0f};
    /// The arrow's tip, pointing down at the target from here (usually straight above it,
    /// or out to the side where the target sits on a flank).
    engine::Vec3 arrow{0.0f, 1.0f, 0.0f};
    /// The halo's half sizes: a glowing ball on a point, a flat glowing pad on a place the
    /// car is set down on (zero for none).
    engine::Vec3 halo{0.25f};
    /// The arrow's length.
    float length = 0.8f;
};

/// Builds a beacon of `color` under `parent` (named "Beacon", with the halo "Halo" and the
/// arrow "Arrow" below it), its axes those of `parent`'s parent: a marker turned to send its
/// sparks up does not tip it over. Shown while `parent` is. Returns the arrow's beacon.
TargetBeacon& BuildTargetBeacon(engine::Runtime& rt, engine::SceneObject& parent,
                                const engine::Vec4& color, const BeaconPlace& place);

/// The beacon below `target` (on its "Beacon" child or below its marker), or null.
TargetBeacon* FindTargetBeacon(engine::SceneObject& target);

}  // namespace content
