#pragma once

#include "content/GameplayScreen.h"
#include "engine/scene/Runtime.h"

namespace content {

/// Object paths of the gameplay scene that input scripts, the bot, tests and benchmarks use.
namespace gameplay {
/// The car, with its CarPartsController; it stands at station 0 when the scene loads.
inline constexpr const char* kCar = "Car";
/// The first robot arm, shared by the welding and fitting stations.
inline constexpr const char* kArm = "RobotArm";
inline constexpr const char* kArmToolHead = "RobotArm/Base/First/Second/Third/ToolHead";
/// The level objects, by level index, below "Levels".
inline constexpr const char* kLevels = "Levels";
inline constexpr const char* kWeldingLevel = "Levels/Welding";
inline constexpr const char* kFittingLevel = "Levels/Fitting";
/// The welding station's chain lifter, primer pool and car holder.
inline constexpr const char* kWeldingLifter = "Levels/Welding/ChainLifter";
inline constexpr const char* kPool = "Levels/Welding/Dipping Pool";
inline constexpr const char* kDipSlider = "Levels/Welding/Dipping Pool/DipTimer/DipSlider";
inline constexpr const char* kHolder = "Levels/Welding/LevelEnd/CarHolder";
/// The fitting station's second arm, its chain lifter and the three loose parts.
inline constexpr const char* kSecondArm = "Levels/Fitting/SecondArm";
inline constexpr const char* kFittingLifter = "Levels/Fitting/ChainLifter";
/// The appreciation dialog the stations end in.
inline constexpr const char* kAppreciation = "Dialogs/AppreciationDialog";
}  // namespace gameplay

/// Builds the gameplay scene: the save keeper, the event bus, the screen, the factory floor,
/// the car and the first robot arm at station 0, the cameras, the dialogs, the gameplay manager
/// and the seven level objects (inactive), each with its station area built by its entry of
/// `stations::kStationBuilders`.
void BuildGamePlay(engine::Runtime& rt);

}  // namespace content
