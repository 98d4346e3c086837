#include "content/GamePlayScene.h"

#include "content/Assets.h"
#include "content/PlaceholderLevel.h"
#include "engine/audio/Sound.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"

namespace content {
namespace {

struct Station {
    const char* object;
    const char* station;
    int firstObjective;
};

// Level index order; each station's first objective.
constexpr Station kStations[] = {
    {"Welding", "welding and primer dip", 0},  {"Fitting", "doors and bonnet", 3},
    {"Paint", "paint shop", 6},                {"Windscreen", "windscreen and bumpers", 7},
    {"Tyres", "tyres", 10},                    {"TestBench", "engine test bench", 14},
    {"TestDrive", "test drive", 15},
};

template <class T>
T& Control(engine::Runtime& rt, engine::SceneObject& parent, const char* name,
           engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    engine::SceneObject& o = rt.CreateObject(name, &parent);
    T& c = o.AddComponent<T>();
    c.rect = engine::ScreenRect{anchor, offset, size};
    return c;
}

engine::Joystick& Stick(engine::Runtime& rt, engine::SceneObject& parent, const char* name,
                        engine::Vec2 anchor, engine::Vec2 offset, const char* horizontal,
                        const char* vertical) {
    auto& j = Control<engine::Joystick>(rt, parent, name, anchor, offset, {180, 180});
    j.horizontalAxis = horizontal;
    j.verticalAxis = vertical;
    return j;
}

}  // namespace

void BuildGamePlay(engine::Runtime& rt) {
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();

    engine::SceneObject& audio = rt.CreateObject("CueAudio");
    auto& cueSource = audio.AddComponent<engine::SoundSource>();

    // Screen.
    engine::SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};
    auto& objective =
        Control<engine::TextLabel>(rt, canvas, "ObjectiveText", {0.5f, 1.0f}, {0, -40}, {900, 48});
    auto& weld =
        Control<engine::InputButton>(rt, canvas, "WeldButton", {1, 0}, {-120, 260}, {140, 140});
    weld.buttonName = "Fire1";
    weld.label = "WELD";
    auto& paint =
        Control<engine::InputButton>(rt, canvas, "PaintButton", {1, 0}, {-280, 260}, {140, 140});
    paint.buttonName = "Fire2";
    paint.label = "PAINT";

    auto& armPanel = Control<engine::PanelGroup>(rt, canvas, "RoboticArmControls", {0, 0},
                                                 {0, 0}, {1280, 260});
    Stick(rt, armPanel.Owner(), "LeftStick", {0, 0}, {140, 140}, axes::kArmBase,
          axes::kFirstArm);
    Stick(rt, armPanel.Owner(), "RightStick", {1, 0}, {-140, 140}, axes::kThirdArm,
          axes::kSecondArm);
    auto& toggle = Control<engine::Button>(rt, canvas, "ArmControlsToggle", {0, 1}, {90, -40},
                                           {160, 48});
    toggle.label = "CONTROLS";

    auto& rightPanel = Control<engine::PanelGroup>(rt, canvas, "RightJoyStick", {1, 0},
                                                   {-140, 140}, {200, 200});
    Stick(rt, rightPanel.Owner(), "LifterStick", {0.5f, 0.5f}, {0, 0}, axes::kLifterX,
          axes::kLifterZ);
    // The lifter's stick appears when a level hands control to the lifter.
    rightPanel.alpha = 0.0f;
    rightPanel.interactable = false;
    rightPanel.blocksInput = false;

    auto& map = Control<engine::Image>(rt, canvas, "Map", {1, 1}, {-130, -130}, {220, 220});

    // Levels, all inactive until the manager starts the selected one.
    engine::SceneObject& levels = rt.CreateObject("Levels");
    std::vector<engine::Ref<game::LevelManager>> levelRefs;
    for (const Station& s : kStations) {
        engine::SceneObject& o = rt.CreateObject(s.object, &levels);
        auto& level = o.AddComponent<PlaceholderLevel>();
        level.station = s.station;
        level.firstObjective = s.firstObjective;
        o.SetActive(false);
        levelRefs.emplace_back(&level);
    }

    engine::SceneObject& managerObject = rt.CreateObject("GamePlayManager");
    auto& manager = managerObject.AddComponent<game::GamePlayManager>();
    manager.objective = GameplayObjectives();
    manager.gpItems.otherAudioSource = &cueSource;
    manager.gpItems.clip = {PoolCue(), SuccessCue()};
    manager.uiItems.weldingButton = &weld.Owner();
    manager.uiItems.objectText = &objective;
    manager.uiItems.roboticArmsControls = &armPanel;
    manager.uiItems.rigthJoyStick = &rightPanel;
    manager.uiItems.canvasMap = &map.Owner();
    // The arm panel starts shown, so the toggle's first press hides it.
    manager.gpVariables.robotArmControls = true;
    manager.levelManager = std::move(levelRefs);
    for (const Station& s : kStations) manager.levels.push_back({s.station});

    toggle.onClick.Add(engine::Listener<>::WithArgument(
        &manager, &game::GamePlayManager::EnableDisbaleRoboticArmControls, 0));
}

}  // namespace content
