#pragma once

#include <array>

#include "content/CarModel.h"
#include "content/GameplayScreen.h"
#include "content/Machines.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"

namespace content::stations {

/// Number of stations, one per level index.
inline constexpr int kStationCount = 7;
/// Stations stand in a row along +x, this far apart.
inline constexpr float kStationSpacing = 24.0f;

/// The lowest point the gameplay scene's orbit camera circles, above the floor: the door
/// slots, which the fitting station's camera looks at (the arms' and paint arms' views are
/// higher); the camera's lowest pitch keeps it above the floor from there.
inline constexpr float kLowestOrbitPoint = 1.0f;

/// The middle of station `level`'s area on the factory floor.
inline engine::Vec3 StationOrigin(int level) {
    return {kStationSpacing * static_cast<float>(level), 0.0f, 0.0f};
}

/// What the gameplay scene hands each station builder.
///
/// The car and the first robot arm are shared by every station: they stand at station 0 when
/// the scene loads, and each level's start step moves what it needs to its own area. The
/// gameplay manager is created before the stations and already knows the car, the first arm,
/// the cameras, the cue audio and the screen; a station fills in what it owns (the welding
/// station sets `gpItems.chainLifter`).
struct StationSite {
    engine::Runtime& rt;
    /// This station's level index.
    int level = 0;
    /// The level object, inactive until the manager starts this level: everything that only
    /// this station uses goes below it, so that it exists only while the station plays.
    engine::SceneObject& levelObject;
    /// Where the station's area is; props are placed relative to it.
    engine::Vec3 origin{0.0f};
    game::GamePlayManager& manager;
    const CarModel& car;
    const RobotArm& arm;
    const GameplayScreen& screen;
};

/// Builds one station: its machines, props and markers below `site.levelObject`, and its level
/// component on that object, which it returns (the manager's `levelManager` entry).
using StationBuilder = game::LevelManager& (*)(StationSite& site);

/// Station 0: welding, the chain lifter, the "Dipping Pool" and the car holder.
game::LevelManager& BuildWeldingStation(StationSite& site);
/// Station 1: the doors by two robot arms and the bonnet by the chain lifter.
game::LevelManager& BuildFittingStation(StationSite& site);
/// Station 2: three paint arms spray the doors and the bonnet in the colour picked.
game::LevelManager& BuildPaintStation(StationSite& site);
/// Station 3: the chain lifter brings the windscreen and the two bumpers.
game::LevelManager& BuildWindscreenStation(StationSite& site);
/// Station 4: the chain lifter brings the four tyres.
game::LevelManager& BuildTyreStation(StationSite& site);
/// Station 5: the engine test bench with its lifter, RPM view, exhaust and mixture sliders.
game::LevelManager& BuildTestBenchStation(StationSite& site);
/// Station 6: the test drive down the track to the finish line.
game::LevelManager& BuildTestDriveStation(StationSite& site);

/// The builder of each station, by level index. To build a station, write
/// `content/stations/<Name>Station.cpp` with `game::LevelManager& Build<Name>Station(
/// StationSite&)`, declare it above, and replace its entry here (one line).
inline constexpr std::array<StationBuilder, kStationCount> kStationBuilders = {
    BuildWeldingStation,     // 0: welding and primer dip
    BuildFittingStation,     // 1: doors and bonnet
    BuildPaintStation,       // 2: paint shop
    BuildWindscreenStation,  // 3: windscreen and bumpers
    BuildTyreStation,        // 4: tyres
    BuildTestBenchStation,   // 5: engine test bench
    BuildTestDriveStation,   // 6: test drive
};

}  // namespace content::stations
