#include "content/MissionScene.h"

#include <array>
#include <string>

#include "content/AdCatalogue.h"
#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/GameplayScreen.h"
#include "content/Hall.h"
#include "content/Machines.h"
#include "content/Music.h"
#include "content/SceneContracts.h"
#include "content/SettingsScreen.h"
#include "content/TargetBeacon.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenFocus.h"
#include "game/ads/AdsManagerAR.h"
#include "game/core/EventManager.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/LocalGameManager.h"
#include "game/flow/MissionBehavior.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "game/persistence/DataManager.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// The arms' start pose: the first joint raised a little more than at the stations.
constexpr float kStartTilt = 20.0f;
// The arms stand either side of the chassis, facing it.
constexpr float kArmDistance = 3.4f;

// One mission step: the part, its side, and the arm's pose (base turn from facing the chassis,
// first joint's tilt) at its stand and at its place on the car.
struct StepContent {
    const char* part;
    const char* name;
    bool right;
    float pickTurn;
    float pickTilt;
    float dropTurn;
    float dropTilt;
};

constexpr std::array<StepContent, mission::kStepCount> kSteps = {{
    {"FrontRightWheel", "the front right wheel", true, 75.0f, 0.0f, 32.0f, -5.0f},
    {"FrontLeftWheel", "the front left wheel", false, -75.0f, 0.0f, -32.0f, -5.0f},
    {"RearRightWheel", "the rear right wheel", true, -75.0f, 0.0f, -32.0f, -5.0f},
    {"RearLeftWheel", "the rear left wheel", false, 75.0f, 0.0f, 32.0f, -5.0f},
    {"RightDoor", "the right door", true, 100.0f, 5.0f, 0.0f, 0.0f},
    {"LeftDoor", "the left door", false, -100.0f, 5.0f, 0.0f, 0.0f},
}};

// The mission's car wears the player's colour, or its own blue when none was chosen yet.
const engine::Vec4 kMissionBlue{0.16f, 0.38f, 0.78f, 1.0f};

SceneObject& Node(engine::Runtime& rt, const std::string& name, SceneObject* parent,
                  const Vec3& local, const Vec3& euler = Vec3(0.0f)) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(local);
    o.SetLocalEulerAngles(euler);
    return o;
}

engine::MeshRenderer& Shape(engine::Runtime& rt, SceneObject& parent, const char* name,
                            const Vec3& local, std::shared_ptr<engine::Mesh> mesh,
                            const std::shared_ptr<engine::Material>& material,
                            const Vec3& euler = Vec3(0.0f)) {
    auto& r = Node(rt, name, &parent, local, euler).AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(material);
    return r;
}

struct Arm {
    game::CraneControls* controls = nullptr;
    SceneObject* base = nullptr;
    SceneObject* first = nullptr;
    SceneObject* toolHead = nullptr;
    // Base turn that faces the chassis.
    float facing = 0.0f;
};

// The stations' robot arm, working with its gripper alone; a part is held at the gripper's
// centre, whatever its number.
Arm BuildArm(engine::Runtime& rt, const char* name, bool right) {
    // Each arm faces the chassis, so the orbit camera, seen from behind the arm, frames both.
    const RobotArm built = BuildRobotArm(rt, name, nullptr,
                                         {right ? kArmDistance : -kArmDistance, 0.0f, 0.0f},
                                         right ? -90.0f : 90.0f);
    Arm a{built.controls, built.base, built.first, built.toolHead, -90.0f};
    // The links reach along the base's +x; a turn of -90 lays them along the arm's +z.
    a.base->SetLocalEulerAngles({0, a.facing, 0});
    a.first->SetLocalEulerAngles({0, 0, kStartTilt});
    auto& tool = *a.toolHead->GetComponent<game::RobotTriggerScript>();
    for (const engine::Ref<SceneObject>& nozzle : tool.nozles) {
        nozzle->SetActive(nozzle->Name() == "Gripper");
    }
    SceneObject& mount = Node(rt, "Mount", a.toolHead, Vec3(0.0f));
    for (int id = 0; id < mission::kStepCount; ++id) tool.attachPositions.emplace_back(&mount);
    return a;
}

// Where the gripper is with the base turned `turn` from facing the chassis and the first joint
// tilted `tilt`: the places of the stands and of the parts on the car.
Vec3 GripAt(const Arm& arm, float turn, float tilt) {
    const engine::Quat base = arm.base->LocalRotation();
    const engine::Quat first = arm.first->LocalRotation();
    arm.base->SetLocalEulerAngles({0, arm.facing + turn, 0});
    arm.first->SetLocalEulerAngles({0, 0, tilt});
    const Vec3 at = arm.toolHead->Position();
    arm.base->SetLocalRotation(base);
    arm.first->SetLocalRotation(first);
    return at;
}

// The car's own wheel or door, loose, named `name` under `parent`.
SceneObject& BuildLoosePart(engine::Runtime& rt, SceneObject& parent, const StepContent& s,
                            const char* name) {
    const std::string part = s.part;
    if (part.find("Wheel") != std::string::npos) {
        return BuildCarWheel(rt, parent, name, Vec3(0.0f));
    }
    engine::MeshRenderer& door = BuildCarDoor(rt, parent, name, Vec3(0.0f), s.right ? 1.0f : -1.0f);
    door.SetSharedMaterials({CarPaint(), Trim(), CarPaint()});
    return door.Owner();
}

// The part of the car's look that step `s` fits.
SceneObject& FittedPart(const CarLook& look, const StepContent& s) {
    const std::string part = s.part;
    if (part == "FrontRightWheel") return *look.wheels[2];
    if (part == "FrontLeftWheel") return *look.wheels[0];
    if (part == "RearRightWheel") return *look.wheels[3];
    if (part == "RearLeftWheel") return *look.wheels[1];
    return s.right ? *look.rightDoor : *look.leftDoor;
}

// The screen's panel group with a veil over the screen, a card and a title; shown by the panel
// switch. It covers the whole window, so what hangs from its edges keeps to the window's.
SceneObject& Panel(engine::Runtime& rt, SceneObject& canvas, const char* name, const char* title,
                   bool dim, Vec2 backdrop = {560, 420}, float titleY = 150.0f) {
    auto& panel =
        AddControl<engine::PanelGroup>(rt, canvas, name, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    panel.spansWidth = true;
    panel.spansHeight = true;
    if (dim) {
        AddVeil(rt, panel.Owner());
        auto& back = AddControl<engine::Image>(rt, panel.Owner(), "Backdrop", {0.5f, 0.5f}, {0, 0},
                                               backdrop);
        back.color = {0.1f, 0.14f, 0.2f, 0.92f};
        back.panel = true;
    }
    if (title[0] != '\0') {
        auto& label = AddControl<engine::TextLabel>(rt, panel.Owner(), "Title", {0.5f, 0.5f},
                                                    {0, titleY}, {520, 60});
        label.text = title;
        label.fontSize = 40.0f;
    }
    return panel.Owner();
}

template <class T>
engine::Button& PanelButton(engine::Runtime& rt, SceneObject& panel, const char* name,
                            const char* label, float y, T* target, void (T::*method)()) {
    auto& b = AddControl<engine::Button>(rt, panel, name, {0.5f, 0.5f}, {0, y}, {320, 64});
    b.label = label;
    b.onClick.Add(engine::Listener<>(target, method));
    return b;
}

}  // namespace

/// The video offer's accept control: the rewarded ad when the ads manager has one, then back
/// to the mission.
class MissionVideoOffer : public engine::Component {
public:
    /// Bound to the accept button of the video offer.
    void Watch() {
        if (game::AdsManagerAR* ads = game::AdsManagerAR::Instance()) ads->ShowRewardedAd();
        game::LocalGameManager::Instance()->OnResume();
    }
};

void BuildMissionScene(engine::Runtime& rt) {
    // Kept from the first scene; these copies only serve a start in this scene.
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels = 1;
    AddAdsManager(rt);
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();
    WearKeptCarColour(rt.Settings(), kMissionBlue);

    SceneObject& floor = rt.CreateObject("Floor");
    floor.SetPosition({0.0f, -0.25f, 0.0f});
    Shape(rt, floor, "Slab", Vec3(0.0f), engine::Mesh::Box({16.0f, 0.5f, 14.0f}), FloorConcrete());
    BuildHall(rt);
    // The orbit camera looks across the car towards the hall's end wall: the line runs past
    // there, with cars at their stages under the board that names this end of it.
    BuildLineBay(rt, "FINAL ASSEMBLY", {-11.0f, 0.0f, 0.0f}, -90.0f);

    const Arm right = BuildArm(rt, mission::kRightArm, true);
    const Arm left = BuildArm(rt, mission::kLeftArm, false);

    // The car, painted and trimmed, its wheels and doors still to fit (hidden on it).
    SceneObject& chassis = rt.CreateObject(mission::kChassis);
    chassis.SetPosition({0.0f, 0.0f, 0.0f});
    const CarLook look = BuildCarLook(rt, chassis);
    for (engine::MeshRenderer* panel : look.panels) {
        std::vector<engine::AssetRef<engine::Material>> slots = panel->GetSharedMaterials();
        slots[0] = CarPaint();
        panel->SetSharedMaterials(std::move(slots));
    }
    // The door skins are painted too; the rims keep their metal past the hub caps.
    for (engine::MeshRenderer* door : {look.panels[10], look.panels[11]}) {
        door->SetSharedMaterials({CarPaint(), Trim(), CarPaint()});
    }
    look.engine->SetActive(false);
    auto& parts = chassis.AddComponent<game::CarPartsManager>();

    auto& missionObject = rt.CreateObject("MissionBehavior");
    auto& missionBehavior = missionObject.AddComponent<game::MissionBehavior>();
    missionBehavior.craneRight = right.controls;
    missionBehavior.craneLeft = left.controls;

    for (int id = 0; id < mission::kStepCount; ++id) {
        const StepContent& s = kSteps[static_cast<std::size_t>(id)];
        const Arm& arm = s.right ? right : left;
        const std::string n = std::to_string(id);

        const Vec3 dropAt = GripAt(arm, s.dropTurn, s.dropTilt);
        SceneObject& fitted = FittedPart(look, s);
        fitted.SetActive(false);
        parts.items.emplace_back(&fitted);

        SceneObject& drop = Node(rt, "Drop" + n, &chassis, dropAt);
        auto& volume = drop.AddComponent<engine::BoxCollider>();
        volume.SetSize({0.5f, 0.5f, 0.5f});
        volume.SetTrigger(true);
        auto& point = drop.AddComponent<game::AttacherPoint>();
        point.id = id;
        SceneObject& highlight =
            BuildMarker(rt, drop, "Highlight", {0.3f, 1.0f, 0.5f, 1.0f}).Owner();
        BuildTargetBeacon(rt, highlight, kSlotBeacon,
                          {.arrow = {0.0f, 0.9f, 0.0f}, .halo = Vec3(0.2f), .length = 0.6f});
        point.particleObject = &highlight;
        drop.SetActive(false);

        // The stand, with the part waiting on it.
        const Vec3 pickAt = GripAt(arm, s.pickTurn, s.pickTilt);
        SceneObject& pick = rt.CreateObject(mission::kPickPrefix + n);
        pick.SetPosition(pickAt);
        Shape(rt, pick, "Stand", {0, -(pickAt.y + 0.2f) / 2.0f, 0},
              engine::Mesh::Box({0.5f, pickAt.y - 0.2f, 0.5f}), MachineOrange());
        SceneObject& part = rt.CreateObject("Part", &pick);
        part.SetLocalPosition(Vec3(0.0f));
        // The first child is the part's "pick me" glow, hidden once it is held.
        BuildMarker(rt, part, "Glow", {1.0f, 0.85f, 0.3f, 1.0f});
        BuildLoosePart(rt, part, s, "Model");
        part.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
        auto& pickable = part.AddComponent<game::CustomPickableObjects>();
        pickable.id = id;
        pickable.pos = &part;
        pick.SetActive(false);

        // The map camera looks down on the work from above the stand and the car.
        SceneObject& marker = rt.CreateObject("CamPos" + n);
        marker.SetPosition((pickAt + dropAt) * 0.5f + Vec3(0.0f, 9.0f, 0.0f));
        marker.SetEulerAngles({90.0f, 0.0f, 0.0f});

        game::AttacherManager step;
        step.pickPoint = &pick;
        step.dropPoint = &drop;
        step.campos = &marker;
        step.partName = s.name;
        step.right = s.right;
        missionBehavior.simpleLevel.stuffsToDo.push_back(step);
    }

    // The screen.
    SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};
    auto& orbitDrag =
        AddControl<engine::DragSurface>(rt, canvas, "OrbitDrag", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    orbitDrag.fillsParent = true;  // the whole window, under every other control
    auto& managerObject = rt.CreateObject("LocalGameManager");
    auto& manager = managerObject.AddComponent<game::LocalGameManager>();
    auto& offer = managerObject.AddComponent<MissionVideoOffer>();
    canvas.AddComponent<SceneContract>().Require<game::MissionBehavior>(missionObject);
    using game::LocalGameManager;
    using game::UIStates;

    SceneObject& inGame = Panel(rt, canvas, "GamePanel", "", false);
    inGame.AddComponent<engine::PlayScreen>();
    // The objective belongs to the in-game screen: once the last part is on, the praise panel
    // replaces it, and the line does not go on naming a step that is done.
    auto& objective = AddControl<engine::TextLabel>(rt, inGame, "ObjectiveText", {0.5f, 1.0f},
                                                    {0, -95}, {780, 48});
    auto& hint =
        AddControl<engine::TextLabel>(rt, inGame, "HintText", {0.5f, 1.0f}, {0, -140}, {780, 40});
    hint.text = "Steer the glowing arm to the part, then to its place on the car.";
    hint.fontSize = 20.0f;
    missionBehavior.objective = &objective;
    missionBehavior.txt = &hint;
    auto& leftStick =
        AddControl<engine::Joystick>(rt, inGame, "LeftStick", {0, 0}, {140, 140}, {180, 180});
    leftStick.horizontalAxis = axes::kArmBase;
    leftStick.verticalAxis = axes::kFirstArm;
    // Left of the medium rectangle, which shows in the bottom-right corner when the scene is
    // started before the banners have loaded.
    auto& rightStick = AddControl<engine::Joystick>(rt, inGame, "RightStick", {1, 0},
                                                    {-kCornerAd.x - 100, 140}, {180, 180});
    rightStick.horizontalAxis = axes::kThirdArm;
    rightStick.verticalAxis = axes::kSecondArm;
    // The map camera's view of the step, in the top-right corner below the banner's strip.
    auto& map = AddControl<engine::Image>(rt, inGame, "Map", {1, 1}, {-130, -kBannerStrip - 130},
                                          {220, 220});
    auto& pause =
        AddControl<engine::Button>(rt, inGame, "PauseButton", {0, 1}, {90, -95}, {140, 48});
    pause.label = "PAUSE";
    pause.onClick.Add(engine::Listener<>(&manager, &LocalGameManager::OnPause));
    engine::FocusRole::Back(pause);

    // Taller than the others: SETTINGS sits above the four ways on.
    SceneObject& paused = Panel(rt, canvas, "PausePanel", "Paused", true, {560, 560}, 220.0f);
    auto& settingsButton =
        AddControl<engine::Button>(rt, paused, "SettingsButton", {0.5f, 0.5f}, {0, 135}, {320, 64});
    settingsButton.label = "SETTINGS";
    engine::FocusRole::Main(PanelButton(rt, paused, "ResumeButton", "RESUME", 60, &manager,
                                        &LocalGameManager::OnResume))
        .back = true;
    PanelButton(rt, paused, "RestartButton", "RESTART", -15, &manager,
                &LocalGameManager::OnRestart);
    PanelButton(rt, paused, "HomeButton", "MAIN MENU", -90, &manager, &LocalGameManager::OnBack);
    PanelButton(rt, paused, "GiveUpButton", "GIVE UP", -165, &manager,
                &LocalGameManager::MissionFail);

    SceneObject& video = Panel(rt, canvas, "VideoPanel", "Continue the mission?", true);
    engine::FocusRole::Main(PanelButton(rt, video, "WatchVideoButton", "WATCH VIDEO", 30, &offer,
                                        &MissionVideoOffer::Watch));
    engine::FocusRole::Back(PanelButton(rt, video, "LaterButton", "LATER", -60, &manager,
                                        &LocalGameManager::WatchVideoLater));

    SceneObject& fail = Panel(rt, canvas, "FailPanel", "Mission failed", true);
    engine::FocusRole::Main(PanelButton(rt, fail, "RestartButton", "RESTART", 30, &manager,
                                        &LocalGameManager::OnRestart));
    engine::FocusRole::Back(
        PanelButton(rt, fail, "HomeButton", "MAIN MENU", -60, &manager, &LocalGameManager::OnBack));

    SceneObject& complete = Panel(rt, canvas, "CompletePanel", "Mission complete", true);
    engine::FocusRole::Main(
        PanelButton(rt, complete, "NextButton", "NEXT", 60, &manager, &LocalGameManager::OnNext));
    PanelButton(rt, complete, "RestartButton", "RESTART", -15, &manager,
                &LocalGameManager::OnRestart);
    engine::FocusRole::Back(PanelButton(rt, complete, "HomeButton", "MAIN MENU", -90, &manager,
                                        &LocalGameManager::OnBack));

    SceneObject& rate = Panel(rt, canvas, "RateUsPanel", "Enjoying the factory? Rate us!", true);
    engine::FocusRole::Main(
        PanelButton(rt, rate, "RateButton", "RATE", 30, &manager, &LocalGameManager::OnRateUS));
    engine::FocusRole::Back(PanelButton(rt, rate, "LaterButton", "LATER", -60, &manager,
                                        &LocalGameManager::OnRateUSLater));

    SceneObject& praise = Panel(rt, canvas, "AppreciatePanel", "Well done!", true);
    auto& praiseText =
        AddControl<engine::TextLabel>(rt, praise, "Message", {0.5f, 0.5f}, {0, 70}, {520, 48});
    praiseText.text = "Every part is on the chassis.";
    engine::FocusRole::Main(PanelButton(rt, praise, "ContinueButton", "CONTINUE", -60, &manager,
                                        &LocalGameManager::MissionComplete));

    manager.uiData = {{UIStates::pausePanel, &paused}, {UIStates::rewardedVideo, &video},
                      {UIStates::levelFail, &fail},    {UIStates::levelComplete, &complete},
                      {UIStates::gpPanel, &inGame},    {UIStates::rateUS, &rate},
                      {UIStates::appreciate, &praise}};
    // The scene opens on the in-game panel; the manager's panel switch takes over from there.
    for (SceneObject* p : {&paused, &video, &fail, &complete, &rate, &praise}) p->SetActive(false);
    // Over the panels; the manager's panel switch leaves it alone, BACK closes it.
    game::SettingsScreen& settings = BuildSettingsScreen(rt, canvas);
    settingsButton.onClick.Add({&settings, &game::SettingsScreen::Open});
    AddBackgroundMusic(rt, FactoryMusic());

    // Cameras: the orbit camera circles the working arm; the map camera jumps to each step's
    // marker.
    SceneObject& orbit = rt.CreateObject("OrbitCamera");
    orbit.AddComponent<engine::Camera>();
    auto& orbitScript = orbit.AddComponent<game::MouseOrbitScript>();
    orbitScript.target = &right.controls->Owner();
    orbitScript.eventTrigger = &orbitDrag;
    // Near enough that the working arm and the chassis behind it fill about a third of the view.
    orbitScript.maxDistance = 6.5f;
    // It circles each arm 2 above its foot.
    orbitScript.yMinLimit = OrbitPitchAboveFloor(2.0f, orbitScript.maxDistance);
    missionBehavior.mouseOrbit = &orbitScript;

    SceneObject& mapObject = rt.CreateObject("MapCamera");
    mapObject.SetPosition({0.0f, 9.0f, 0.0f});
    mapObject.SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto& mapCamera = mapObject.AddComponent<engine::Camera>();
    mapCamera.viewportSize = {220.0f, 220.0f};
    mapCamera.depth = 1;
    mapCamera.targetImage = &map;
    auto& minimap = mapObject.AddComponent<game::CustomMinimap>();
    missionBehavior.lookAt = &minimap;
}

}  // namespace content
