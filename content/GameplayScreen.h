#pragma once

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"

namespace content {

/// Virtual-input axes of the on-screen joysticks.
namespace axes {
inline constexpr const char* kArmBase = "ArmBase";
inline constexpr const char* kFirstArm = "FirstArm";
inline constexpr const char* kSecondArm = "SecondArm";
inline constexpr const char* kThirdArm = "ThirdArm";
/// The chain lifter's two sticks: turn and hoist, then travel.
inline constexpr const char* kLifterTurn = "Horizontal";
inline constexpr const char* kLifterHoist = "Vertical";
inline constexpr const char* kLifterTravelX = "Horizontal1";
inline constexpr const char* kLifterTravelZ = "Vertical1";
}  // namespace axes

/// Object paths of the gameplay screen that input scripts, the bot and tests use.
namespace paths {
inline constexpr const char* kObjectiveText = "Canvas/ObjectiveText";
inline constexpr const char* kWeldButton = "Canvas/WeldButton";
inline constexpr const char* kPaintButton = "Canvas/PaintButton";
inline constexpr const char* kArmControls = "Canvas/RoboticArmControls";
inline constexpr const char* kArmControlsToggle = "Canvas/ArmControlsToggle";
inline constexpr const char* kRightJoystick = "Canvas/RightJoyStick";
inline constexpr const char* kMap = "Canvas/Map";
inline constexpr const char* kOrbitDrag = "Canvas/OrbitDrag";
}  // namespace paths

/// Screen space the ads take on the 1280x720 canvas: the banner's strip across the top and
/// the medium rectangle in the bottom-right corner. Controls that must stay reachable keep
/// clear of both.
inline constexpr float kBannerStrip = 50.0f;
inline constexpr engine::Vec2 kCornerAd{300.0f, 250.0f};

/// Adds a child object under `parent` with a control of type T at the given screen rectangle.
template <class T>
T& AddControl(engine::Runtime& rt, engine::SceneObject& parent, const char* name,
              engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    engine::SceneObject& o = rt.CreateObject(name, &parent);
    T& c = o.AddComponent<T>();
    c.rect = engine::ScreenRect{anchor, offset, size};
    return c;
}

/// The controls of the gameplay screen, for the scene builder to hand to its components.
struct GameplayScreen {
    engine::TextLabel* objective = nullptr;
    engine::SceneObject* weldButton = nullptr;
    engine::InputButton* paintButton = nullptr;
    engine::Button* controlsToggle = nullptr;
    engine::PanelGroup* armControls = nullptr;
    engine::PanelGroup* lifterControls = nullptr;
    engine::SceneObject* map = nullptr;
    engine::DragSurface* orbitDrag = nullptr;
};

/// Builds the screen of a gameplay scene on a 1280x720 canvas: the orbit drag area beneath
/// everything, the objective line, the weld and paint buttons, the controls toggle, the arm's
/// two sticks, the lifter's two sticks (hidden until a level hands control to the lifter) and
/// the map. The weld button starts hidden when `weldButtonShown` is false, as the tool head
/// shows it while touching a weld point.
GameplayScreen BuildGameplayScreen(engine::Runtime& rt, bool weldButtonShown);

/// Hands the screen's controls to the gameplay manager's UI items. The arm panel starts shown,
/// so the toggle's first press hides it.
void ConnectScreen(const GameplayScreen& screen, game::GamePlayManager& manager);

}  // namespace content
