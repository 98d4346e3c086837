#include "content/GamePlayScene.h"

#include <algorithm>
#include <array>

#include "content/AdCatalogue.h"
#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/Hall.h"
#include "content/LevelDialogs.h"
#include "content/Machines.h"
#include "content/Music.h"
#include "content/stations/Station.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/persistence/DataManager.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Level index order.
constexpr std::array<const char*, stations::kStationCount> kLevelObjects = {
    "Welding", "Fitting", "Paint", "Windscreen", "Tyres", "TestBench", "TestDrive"};
constexpr std::array<const char*, stations::kStationCount> kLevelNames = {
    "welding and primer dip", "doors and bonnet", "paint shop", "windscreen and bumpers", "tyres",
    "engine test bench",      "test drive"};

void BuildFloor(engine::Runtime& rt) {
    SceneObject& floor = rt.CreateObject("Floor");
    const float length = stations::kStationSpacing * stations::kStationCount;
    floor.SetPosition({0.5f * length - 0.5f * stations::kStationSpacing, -0.25f, 4.0f});
    const Vec3 size{length, 0.5f, 40.0f};
    auto& box = floor.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    auto& slab = rt.CreateObject("Slab", &floor).AddComponent<engine::MeshRenderer>();
    slab.mesh = engine::Mesh::Box(size);
    slab.SetSharedMaterial(FloorConcrete());
}

}  // namespace

void BuildGamePlay(engine::Runtime& rt) {
    // The save file's keeper lives in the first scene of the build order and stays for the
    // rest of the run; a new player starts with the first level open.
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels = 1;
    AddAdsManager(rt);
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();
    auto& cueSource = rt.CreateObject("CueAudio").AddComponent<engine::SoundSource>();
    AddBackgroundMusic(rt, FactoryMusic());

    // The car wears the colour the player chose at the paint booth, in this run or before.
    WearKeptCarColour(rt.Settings(), FactoryRed());
    const GameplayScreen screen = BuildGameplayScreen(rt);
    BuildFloor(rt);
    BuildHall(rt);
    const Vec3 station0 = stations::StationOrigin(0);
    const RobotArm arm = BuildRobotArm(rt, gameplay::kArm, nullptr, station0, 0.0f);
    const CarModel car = BuildCar(rt, gameplay::kCar, station0 + Vec3(3.5f, 0.0f, 0.0f));

    SceneObject& orbit = rt.CreateObject("OrbitCamera");
    orbit.AddComponent<engine::Camera>();
    auto& orbitScript = orbit.AddComponent<game::MouseOrbitScript>();
    orbitScript.target = &arm.controls->Owner();
    orbitScript.eventTrigger = screen.orbitDrag;
    orbitScript.maxDistance = 7.5f;
    orbitScript.distance = 7.5f;
    // The lowest point the camera circles: the fitting station's view of the door slots.
    orbitScript.yMinLimit = OrbitPitchAboveFloor(stations::kLowestOrbitPoint, 7.5f);

    SceneObject& mapObject = rt.CreateObject("MapCamera");
    mapObject.SetPosition(station0 + Vec3(0.5f, 12.0f, -6.0f));
    auto& mapCamera = mapObject.AddComponent<engine::Camera>();
    mapCamera.viewportSize = {220.0f, 220.0f};
    mapCamera.depth = 1;
    auto& map = mapObject.AddComponent<game::LookAtScript>();
    map.target = car.object;

    auto& manager = rt.CreateObject("GamePlayManager").AddComponent<game::GamePlayManager>();
    manager.objective = GameplayObjectives();
    manager.gpItems.roboticArm = arm.controls;
    manager.gpItems.carChasis = car.object;
    manager.gpItems.camera = &orbitScript;
    manager.gpItems.mapCamera = &map;
    manager.gpItems.otherAudioSource = &cueSource;
    manager.gpItems.clip = {PoolCue(), SuccessCue()};
    ConnectScreen(screen, manager);

    // Levels, all inactive until the manager starts the selected one; each station's props
    // live below its level object.
    SceneObject& levels = rt.CreateObject(gameplay::kLevels);
    for (int i = 0; i < stations::kStationCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        SceneObject& o = rt.CreateObject(kLevelObjects[at], &levels);
        o.SetActive(false);
        stations::StationSite site{rt, i, o, stations::StationOrigin(i), manager, car, arm, screen};
        game::LevelManager& level = stations::kStationBuilders[at](site);
        // The welding arm stands at the first station: elsewhere it gives up control. A
        // station that drives no arm and turns no orbit camera (the test drive) shows none of
        // their controls either.
        StationControls* controls = o.GetComponent<StationControls>();
        if (controls == nullptr) controls = &AddStationControls(o, screen, nullptr, {});
        if (std::none_of(controls->arms.begin(), controls->arms.end(),
                         [&](const engine::Ref<game::CraneControls>& a) {
                             return a.Get() == arm.controls;
                         })) {
            controls->idleArms.emplace_back(arm.controls);
        }
        manager.levelManager.emplace_back(&level);
        manager.levels.push_back({kLevelNames[at]});
    }
    BuildLevelDialogs(rt);
}

}  // namespace content
