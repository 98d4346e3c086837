#pragma once

#include "engine/scene/Runtime.h"

namespace content {

/// Names and object paths of the mission scene that input scripts, the bot and tests use.
namespace mission {
/// The scene's name in the build order.
inline constexpr const char* kScene = "GamePlay_MyScene";
/// The two arms, each with its CraneControls; their tool heads mount the mission parts.
inline constexpr const char* kRightArm = "RightArm";
inline constexpr const char* kLeftArm = "LeftArm";
inline constexpr const char* kToolHeadPath = "Base/First/Second/Third/ToolHead";
/// The chassis, with its CarPartsManager, attach points ("Chassis/Drop<N>") and fitted parts.
inline constexpr const char* kChassis = "Chassis";
/// The pick points ("Pick<N>"), each holding its part ("Pick<N>/Part").
inline constexpr const char* kPickPrefix = "Pick";
/// The panels of the screen, one per state of the mission's panel switch.
inline constexpr const char* kGamePanel = "Canvas/GamePanel";
inline constexpr const char* kPausePanel = "Canvas/PausePanel";
inline constexpr const char* kVideoPanel = "Canvas/VideoPanel";
inline constexpr const char* kFailPanel = "Canvas/FailPanel";
inline constexpr const char* kCompletePanel = "Canvas/CompletePanel";
inline constexpr const char* kRateUsPanel = "Canvas/RateUsPanel";
inline constexpr const char* kAppreciatePanel = "Canvas/AppreciatePanel";
/// The buttons, by panel.
inline constexpr const char* kPauseButton = "Canvas/GamePanel/PauseButton";
inline constexpr const char* kResumeButton = "Canvas/PausePanel/ResumeButton";
inline constexpr const char* kPauseRestartButton = "Canvas/PausePanel/RestartButton";
inline constexpr const char* kPauseHomeButton = "Canvas/PausePanel/HomeButton";
inline constexpr const char* kGiveUpButton = "Canvas/PausePanel/GiveUpButton";
inline constexpr const char* kWatchVideoButton = "Canvas/VideoPanel/WatchVideoButton";
inline constexpr const char* kVideoLaterButton = "Canvas/VideoPanel/LaterButton";
inline constexpr const char* kFailRestartButton = "Canvas/FailPanel/RestartButton";
inline constexpr const char* kFailHomeButton = "Canvas/FailPanel/HomeButton";
inline constexpr const char* kNextButton = "Canvas/CompletePanel/NextButton";
inline constexpr const char* kCompleteRestartButton = "Canvas/CompletePanel/RestartButton";
inline constexpr const char* kCompleteHomeButton = "Canvas/CompletePanel/HomeButton";
inline constexpr const char* kRateButton = "Canvas/RateUsPanel/RateButton";
inline constexpr const char* kRateLaterButton = "Canvas/RateUsPanel/LaterButton";
inline constexpr const char* kContinueButton = "Canvas/AppreciatePanel/ContinueButton";
inline constexpr const char* kObjectiveText = "Canvas/GamePanel/ObjectiveText";
/// The arm sticks of the in-game panel.
inline constexpr const char* kLeftStick = "Canvas/GamePanel/LeftStick";
inline constexpr const char* kRightStick = "Canvas/GamePanel/RightStick";
/// Number of mission steps.
inline constexpr int kStepCount = 6;
}  // namespace mission

/// Builds the mission scene: a chassis whose wheels and doors are fitted one step at a time by
/// two robot arms, right and left, each part waiting on a stand beside its arm; the orbit and
/// map cameras; the in-game panel with the arm sticks and the pause button, and the pause,
/// video offer, failure, completion, rate-us and appreciation panels with their buttons.
void BuildMissionScene(engine::Runtime& rt);

}  // namespace content
