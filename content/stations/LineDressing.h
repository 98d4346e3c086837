#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace content::stations {

/// How far a car on the line has come: each stage has what the ones before it have.
enum class LineStage {
    kBareShell,  // welded, bare steel
    kPrimed,     // dipped in primer
    kPainted,    // doors and bonnet on, painted
    kGlazed,     // windscreen and bumpers in
    kOnWheels,   // on its tyres
};

/// What stands on the floor round a station that the chain lifter works, as its steep view
/// from above sees it: the line's skid track running through the station under its car, the
/// line's other cars on their skids at their own stages, and the parts waiting in stock.
struct LineDressing {
    /// Where the station's car stands on its skid, in the dressing's space (the station's
    /// area).
    engine::Vec3 carAt{0.0f};
    /// Whether it stands on a skid (a car on a jig does not).
    bool carSkid = true;
    /// Skid tracks along z: through `x` from `from` to `to`.
    struct Track {
        float x = 0.0f;
        float from = -9.6f;
        float to = 16.6f;
    };
    std::vector<Track> tracks;
    struct Car {
        engine::Vec3 at{0.0f};
        LineStage stage = LineStage::kBareShell;
        int paint = 0;  // which of the line's paints, once painted
    };
    std::vector<Car> cars;
    enum class Stock { kNone, kTyres, kGlassAndBumpers };
    Stock stock = Stock::kNone;
    /// The middle of the stock's floor.
    engine::Vec3 stockAt{0.0f};
    /// A parts rack's deck (its top `rackSize.y` over the floor): drawn as a steel frame on
    /// legs with a slatted deck when its size is not zero.
    engine::Vec3 rackAt{0.0f};
    engine::Vec3 rackSize{0.0f};
};

/// The dressing as one object named "LineDressing" under `parent` (at its origin): a single
/// renderer of one merged mesh, a material slot per surface, casting no shadows, with no
/// collider, body or behaviour, so the station plays as it did and a headless frame pays
/// nothing for it.
engine::SceneObject& BuildLineDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                       const LineDressing& plan);

}  // namespace content::stations
