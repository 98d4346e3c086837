#include "content/GameplayScreen.h"

#include "engine/ui/ScreenFocus.h"
#include "game/levels/Level3.h"
#include "game/machines/CraneControls.h"
#include "game/machines/MouseOrbitScript.h"
#include "packages/vehicle/DrivingButton.h"

namespace content {

engine::Image& AddVeil(engine::Runtime& rt, engine::SceneObject& parent, float alpha) {
    // Far larger than any window, centred: it covers a window of any shape.
    constexpr float kCoverAll = 8192.0f;
    auto& veil = AddControl<engine::Image>(rt, parent, "Veil", {0.5f, 0.5f}, {0, 0},
                                           {kCoverAll, kCoverAll});
    veil.color = {0.02f, 0.03f, 0.05f, alpha};
    return veil;
}

namespace {

using engine::SceneObject;
using engine::Vec2;

void Stick(engine::Runtime& rt, SceneObject& parent, const char* name, Vec2 anchor, Vec2 offset,
           const char* horizontal, const char* vertical) {
    auto& j = AddControl<engine::Joystick>(rt, parent, name, anchor, offset, {180, 180});
    j.horizontalAxis = horizontal;
    j.verticalAxis = vertical;
}

engine::InputButton& ActionButton(engine::Runtime& rt, SceneObject& canvas, const char* name,
                                  float x, const char* button, const char* label) {
    // Above the corner ad and up from the right arm stick, so a thumb on one never lands on
    // the other.
    auto& b = AddControl<engine::InputButton>(rt, canvas, name, {1, 0}, {x, 330}, {140, 140});
    b.buttonName = button;
    b.label = label;
    return b;
}

void Show(const engine::Ref<SceneObject>& object, bool shown) {
    SceneObject* o = object.Get();
    if (o != nullptr && o->ActiveSelf() != shown) o->SetActive(shown);
}

}  // namespace

void StationControls::OnStart() {
    for (const auto& button : idleButtons) {
        if (vehicle::DrivingButton* b = button.Get()) b->SetImageEnabled(false);
    }
    for (const auto& arm : idleArms) {
        if (game::CraneControls* a = arm.Get()) a->canControl = false;
    }
}

bool StationControls::ArmInControl() const {
    for (const auto& ref : arms) {
        const game::CraneControls* arm = ref.Get();
        if (arm != nullptr && arm->canControl && arm->Owner().ActiveInHierarchy()) return true;
    }
    return false;
}

bool StationControls::PaintLeft() const {
    const game::Level3* level = paint.Get();
    return level != nullptr && level->armCount >= 0 &&
           static_cast<std::size_t>(level->armCount) < level->roticArms.size();
}

void StationControls::OnLateUpdate() {
    // Late, so that a hand-over made by this frame's updates and routines shows this frame.
    const bool arm = ArmInControl();
    for (const auto& o : armControls) Show(o, arm);

    game::MouseOrbitScript* camera = orbit.Get();
    const bool turns = camera != nullptr && camera->canRotate && camera->Owner().ActiveInHierarchy();
    SceneObject* drag = orbitDrag.Get();
    if (drag != nullptr && drag->ActiveSelf() != turns) {
        // A drag under way when the area goes ends with it; its end event no longer arrives.
        if (!turns && camera != nullptr) camera->OnEndDrag(engine::DragEvent{});
        drag->SetActive(turns);
    }

    if (paint) {
        const bool left = PaintLeft();
        for (const auto& o : paintControls) Show(o, left);
    }
}

StationControls& AddStationControls(SceneObject& levelObject, const GameplayScreen& screen,
                                    game::MouseOrbitScript* orbit,
                                    std::vector<engine::Ref<game::CraneControls>> arms) {
    auto& c = levelObject.AddComponent<StationControls>();
    c.arms = std::move(arms);
    c.armControls = {&screen.armControls->Owner(), &screen.controlsToggle->Owner()};
    c.orbit = orbit;
    c.orbitDrag = &screen.orbitDrag->Owner();
    return c;
}

GameplayScreen BuildGameplayScreen(engine::Runtime& rt) {
    GameplayScreen s;
    SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};
    // While a button of this screen can be pressed, the keys and the pad play the station.
    canvas.AddComponent<engine::PlayScreen>();
    // First, so that every other control lies over it and takes its own touches; over the
    // whole window, its side strips too.
    s.orbitDrag = &AddControl<engine::DragSurface>(rt, canvas, "OrbitDrag", {0.5f, 0.5f}, {0, 0},
                                                   {1280, 720});
    s.orbitDrag->fillsParent = true;
    // The top row sits below the banner strip (kBannerStrip). The objective is narrow enough
    // to clear the toggle on the left and the map on the right.
    s.objective = &AddControl<engine::TextLabel>(rt, canvas, "ObjectiveText", {0.5f, 1.0f},
                                                 {0, -kBannerStrip - 40}, {780, 48});

    s.weldButton = &ActionButton(rt, canvas, "WeldButton", -120, "Fire1", "WELD").Owner();
    s.weldButton->SetActive(false);
    s.paintButton = &ActionButton(rt, canvas, "PaintButton", -280, "Fire2", "PAINT");
    s.paintButton->Owner().SetActive(false);
    s.controlsToggle = &AddControl<engine::Button>(rt, canvas, "ArmControlsToggle", {0, 1},
                                                   {90, -kBannerStrip - 40}, {160, 48});
    s.controlsToggle->label = "CONTROLS";

    // The sticks' strips span the window, so each stick keeps to its own corner in a window
    // of any shape, clear of the car in the middle of the view.
    s.armControls = &AddControl<engine::PanelGroup>(rt, canvas, "RoboticArmControls", {0, 0},
                                                    {0, 0}, {1280, 260});
    s.armControls->spansWidth = true;
    Stick(rt, s.armControls->Owner(), "LeftStick", {0, 0}, {140, 140}, axes::kArmBase,
          axes::kFirstArm);
    // Left of the medium rectangle's corner (kCornerAd wide), which shows over the screen
    // until a dialog hides it; the action buttons stand above that corner.
    Stick(rt, s.armControls->Owner(), "RightStick", {1, 0}, {-kCornerAd.x - 100, 140},
          axes::kThirdArm, axes::kSecondArm);

    // Where the arm's sticks stand (the arm's are hidden while the lifter works), in the
    // corners clear of the middle of the view, where the lifter's camera shows the hook and
    // the car below it.
    s.lifterControls =
        &AddControl<engine::PanelGroup>(rt, canvas, "RightJoyStick", {0, 0}, {0, 0}, {1280, 260});
    s.lifterControls->spansWidth = true;
    Stick(rt, s.lifterControls->Owner(), "TurnAndHoist", {0, 0}, {140, 140}, axes::kLifterTurn,
          axes::kLifterHoist);
    Stick(rt, s.lifterControls->Owner(), "Travel", {1, 0}, {-kCornerAd.x - 100, 140},
          axes::kLifterTravelX, axes::kLifterTravelZ);
    s.lifterControls->alpha = 0.0f;
    s.lifterControls->interactable = false;
    s.lifterControls->blocksInput = false;

    s.map = &AddControl<engine::Image>(rt, canvas, "Map", {1, 1}, {-130, -kBannerStrip - 130},
                                       {220, 220})
                 .Owner();
    return s;
}

void ConnectScreen(const GameplayScreen& screen, game::GamePlayManager& manager) {
    manager.uiItems.weldingButton = screen.weldButton;
    manager.uiItems.objectText = screen.objective;
    manager.uiItems.roboticArmsControls = screen.armControls;
    manager.uiItems.rigthJoyStick = screen.lifterControls;
    manager.uiItems.canvasMap = screen.map;
    manager.gpVariables.robotArmControls = true;
    screen.controlsToggle->onClick.Add(engine::Listener<>::WithArgument(
        &manager, &game::GamePlayManager::EnableDisbaleRoboticArmControls, 0));
}

}  // namespace content
