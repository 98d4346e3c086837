#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/MouseOrbitScript.h"

namespace game {
class Level3;
}  // namespace game
namespace vehicle {
class DrivingButton;
}  // namespace vehicle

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

/// Adds under `parent` (a dialog's panel) a dark veil, named "Veil", over the whole window
/// whatever its shape: it dims what lies behind the dialog and takes the pointer from it. Add
/// it first, so that the dialog's own controls lie over it.
engine::Image& AddVeil(engine::Runtime& rt, engine::SceneObject& parent, float alpha = 0.72f);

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

/// Keeps the gameplay screen to the controls that act at this moment, as control passes from
/// machine to machine: the arm's sticks and the controls toggle while one of the station's arms
/// has control, the orbit drag area while the camera can be turned, the paint controls while a
/// paint arm is left to spray. The lifter's sticks, the weld button and the driving buttons are
/// shown by the game as it hands control over. One sits on each station's level object, so only
/// the station that plays runs it; it reads a few flags a frame and changes an object's active
/// flag only when what acts changes.
class StationControls : public engine::Component {
public:
    /// The robot arms the player drives at this station.
    std::vector<engine::Ref<game::CraneControls>> arms;
    /// Shown while one of `arms` has control: the arm's stick panel and the controls toggle.
    std::vector<engine::Ref<engine::SceneObject>> armControls;
    /// The orbit camera, and its drag area, shown while the camera can be turned.
    engine::Ref<game::MouseOrbitScript> orbit;
    engine::Ref<engine::SceneObject> orbitDrag;
    /// The paint station, and its controls, shown while one of its arms is left to spray.
    engine::Ref<game::Level3> paint;
    std::vector<engine::Ref<engine::SceneObject>> paintControls;
    /// Driving buttons that drive nothing at this station: their pictures are off while it plays.
    std::vector<engine::Ref<vehicle::DrivingButton>> idleButtons;
    /// Arms of the scene this station does not drive (the welding arm, standing at the first
    /// station): they give up control as it starts, so that no key or pad moves them out of
    /// sight.
    std::vector<engine::Ref<game::CraneControls>> idleArms;

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    bool ArmInControl() const;
    bool PaintLeft() const;
};

/// Adds the StationControls of a station to its level object, wired to the screen: the arms
/// the player drives there (none for a station without), the orbit camera, and the screen's arm
/// controls and drag area. The caller adds paint controls or idle buttons where it has them.
StationControls& AddStationControls(engine::SceneObject& levelObject, const GameplayScreen& screen,
                                    game::MouseOrbitScript* orbit,
                                    std::vector<engine::Ref<game::CraneControls>> arms);

/// Builds the screen of a gameplay scene on a 1280x720 canvas: the orbit drag area beneath
/// everything, the objective line, the weld and paint buttons, the controls toggle, the arm's
/// two sticks, the lifter's two sticks (hidden until a level hands control to the lifter) and
/// the map. The weld button starts hidden (the tool head shows it while it touches a weld
/// point), and so does the paint button (the paint station shows it).
GameplayScreen BuildGameplayScreen(engine::Runtime& rt);

/// Hands the screen's controls to the gameplay manager's UI items. The arm panel starts shown,
/// so the toggle's first press hides it.
void ConnectScreen(const GameplayScreen& screen, game::GamePlayManager& manager);

}  // namespace content
