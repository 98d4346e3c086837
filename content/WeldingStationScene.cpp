#include "content/WeldingStationScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/GamePlayScene.h"
#include "content/GameplayScreen.h"
#include "content/Hall.h"
#include "content/LevelDialogs.h"
#include "content/Machines.h"
#include "content/Music.h"
#include "content/PaintBoard.h"
#include "content/TargetBeacon.h"
#include "content/WeldingStationLevel.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/core/EventManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "game/persistence/DataManager.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// The arm's start pose is the stations' own (content/Machines.h).
using arm::kStartYaw;
constexpr float kYawStep = 20.0f;
constexpr float kWeldSeconds = 2.0f;
constexpr float kDipSeconds = 3.0f;

const Vec3 kChassisAt{3.5f, 0.36f, 0.0f};
const Vec3 kChassisSize{1.8f, 0.7f, 4.4f};

SceneObject& Node(engine::Runtime& rt, const char* name, SceneObject* parent, const Vec3& local,
                  const Vec3& euler = Vec3(0.0f)) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(local);
    o.SetLocalEulerAngles(euler);
    return o;
}

// A drawn box: its own child, so that the shape can sit off the node it hangs from.
engine::MeshRenderer& Shape(engine::Runtime& rt, SceneObject& parent, const char* name,
                            const Vec3& local, const Vec3& size,
                            const std::shared_ptr<engine::Material>& material) {
    SceneObject& o = Node(rt, name, &parent, local);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::Box(size);
    r.SetSharedMaterial(material);
    return r;
}

engine::BoxCollider& Volume(SceneObject& o, const Vec3& size, bool trigger,
                            const Vec3& center = Vec3(0.0f)) {
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.SetSize(size);
    c.SetCenter(center);
    c.SetTrigger(trigger);
    return c;
}

// The chassis as it is drawn: a floor pan between the sills, rails and cross members under it,
// the transmission tunnel, the rear seat's step, the wheel arches, and at the front the
// bulkhead between the strut towers; within the chassis's box (its top is the pan's and the
// sills'), one mesh of one material, so that the dip primes it whole.
std::shared_ptr<engine::Mesh> FrameMesh() {
    struct Part {
        Vec3 at, size;
    };
    const Part parts[] = {
        {{0, 0.28f, 0}, {1.5f, 0.05f, 2.9f}},            // the floor pan
        {{-0.82f, 0.22f, 0}, {0.16f, 0.22f, 4.4f}},      // the sills
        {{0.82f, 0.22f, 0}, {0.16f, 0.22f, 4.4f}},
        {{-0.45f, 0.05f, 0}, {0.14f, 0.18f, 4.4f}},      // the rails
        {{0.45f, 0.05f, 0}, {0.14f, 0.18f, 4.4f}},
        {{0, 0.05f, -1.9f}, {1.5f, 0.12f, 0.14f}},       // the cross members
        {{0, 0.05f, -0.8f}, {1.5f, 0.12f, 0.14f}},
        {{0, 0.05f, 0.8f}, {1.5f, 0.12f, 0.14f}},
        {{0, 0.05f, 1.9f}, {1.5f, 0.12f, 0.14f}},
        {{0, 0.36f, 0.1f}, {0.3f, 0.12f, 2.5f}},         // the tunnel
        {{0, 0.38f, -0.9f}, {1.5f, 0.16f, 0.08f}},       // the rear seat's step
        {{-0.78f, 0.42f, 1.6f}, {0.22f, 0.4f, 0.95f}},   // the wheel arches
        {{0.78f, 0.42f, 1.6f}, {0.22f, 0.4f, 0.95f}},
        {{-0.78f, 0.42f, -1.6f}, {0.22f, 0.4f, 0.95f}},
        {{0.78f, 0.42f, -1.6f}, {0.22f, 0.4f, 0.95f}},
        {{0, 0.58f, 1.1f}, {1.5f, 0.6f, 0.06f}},         // the bulkhead
        {{-0.6f, 0.6f, 1.55f}, {0.26f, 0.5f, 0.26f}},    // the strut towers
        {{0.6f, 0.6f, 1.55f}, {0.26f, 0.5f, 0.26f}},
    };
    std::vector<Vec3> vertices, normals;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> triangles;
    for (const Part& part : parts) {
        const std::shared_ptr<engine::Mesh> box = engine::Mesh::Box(part.size);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const Vec3& v : box->Vertices()) vertices.push_back(v + part.at);
        normals.insert(normals.end(), box->Normals().begin(), box->Normals().end());
        uv.insert(uv.end(), box->Uv().begin(), box->Uv().end());
        for (std::uint32_t t : box->Triangles()) triangles.push_back(base + t);
    }
    auto mesh = std::make_shared<engine::Mesh>("ChassisFrame");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

using Arm = RobotArm;

// The stations' robot arm, standing at the origin.
Arm BuildArm(engine::Runtime& rt) {
    return BuildRobotArm(rt, welding::kArm, nullptr, Vec3(0.0f), 0.0f);
}

// Where the torch is with the base at `yaw` and the first joint level: the place of a weld.
Vec3 TorchAt(const Arm& arm, float yaw) {
    const engine::Quat base = arm.base->LocalRotation();
    const engine::Quat first = arm.first->LocalRotation();
    arm.base->SetLocalEulerAngles({0, yaw, 0});
    arm.first->SetLocalEulerAngles({0, 0, 0});
    const Vec3 at = arm.toolHead->Position();
    arm.base->SetLocalRotation(base);
    arm.first->SetLocalRotation(first);
    return at;
}

struct Chassis {
    SceneObject* object = nullptr;
    game::CarPartsController* controller = nullptr;
};

Chassis BuildChassis(engine::Runtime& rt, const Arm& arm) {
    Chassis c;
    c.object = &rt.CreateObject(welding::kChassis);
    c.object->SetPosition(kChassisAt);
    // Kinematic while it stands; the lifter's hook sets it free to hang.
    c.object->AddComponent<engine::RigidBody>().SetKinematic(true);
    c.object->AddComponent<engine::MeshCollider>().SetMesh(engine::Mesh::Box(kChassisSize));
    auto& frame = Shape(rt, *c.object, "Frame", Vec3(0.0f), kChassisSize, BareSteel());
    static const std::shared_ptr<engine::Mesh> frameMesh = FrameMesh();
    frame.mesh = frameMesh;
    SceneObject& spine = Node(rt, "Spine", c.object, {0, 0.45f, 0});
    spine.SetTag("Body");
    Volume(spine, {0.6f, 0.2f, 3.0f}, false);

    c.controller = &c.object->AddComponent<game::CarPartsController>();
    c.controller->partsEventName = "ChassisPartFitted";
    game::CarOriginalParts& parts = c.controller->carParts;
    parts.carMeshparts = {&frame};

    SceneObject& group = rt.CreateObject("WeldPoints", c.object);
    parts.chasisWeldingParts = &group;
    for (int i = 0; i < welding::kWeldPointCount; ++i) {
        const std::string n = std::to_string(i + 1);
        SceneObject& point = rt.CreateObject("WeldPoint" + n, &group);
        point.SetPosition(TorchAt(arm, kStartYaw + kYawStep * static_cast<float>(i)));
        point.SetTag("WeldingCollider");
        Volume(point, {0.3f, 0.3f, 0.3f}, true);
        auto& weld = point.AddComponent<game::WeldingParts>();
        weld.partName = "ChassisWeld" + n;
        weld.weldingTime = kWeldSeconds;
        SceneObject& marker = BuildMarker(rt, point, "Marker", {0.2f, 0.9f, 1.0f, 1.0f}).Owner();
        BuildTargetBeacon(rt, marker, kWeldBeacon,
                          {.arrow = {-0.35f, 0.8f, 0.0f}, .halo = Vec3(0.28f), .length = 0.9f});
        weld.partIndicatorParticles = &marker;
        SceneObject& look = rt.CreateObject("LookPoint", &point);
        look.SetPosition(point.Position() + Vec3(-1.5f, 4.0f, -1.5f));
        weld.lookPoint = &look;

        // The timer hangs on its weld point, so that it goes with it once the weld is done.
        auto& panel = AddControl<engine::PanelGroup>(rt, point, "TimerPanel", {0.5f, 1.0f},
                                                     {0, -110}, {320, 40});
        auto& timer =
            AddControl<engine::Slider>(rt, panel.Owner(), "Timer", {0.5f, 0.5f}, {0, 0}, {300, 24});
        timer.interactable = false;
        timer.SetMax(kWeldSeconds);
        timer.SetValue(kWeldSeconds);
        timer.Owner().SetActive(false);
        panel.Owner().SetActive(false);
        weld.weldingTimeSlider = &timer;

        // Shown one at a time as the welding goes on.
        point.SetActive(false);
        c.controller->carChasisWeldingparts.emplace_back(&weld);
    }
    return c;
}

game::CraneLifterScript& BuildLifter(engine::Runtime& rt) {
    SceneObject& root = rt.CreateObject(welding::kLifter);
    root.SetPosition({kChassisAt.x, 5.5f, 0.0f});
    root.AddComponent<engine::RigidBody>().SetKinematic(true);
    Shape(rt, root, "Trolley", Vec3(0.0f), {1.0f, 0.4f, 0.6f}, MachineOrange());
    Shape(rt, root, "Chain", {0, -0.75f, 0}, {0.06f, 1.5f, 0.06f}, BareSteel());
    SceneObject& hook = Node(rt, "Hook", &root, {0, -1.5f, 0});
    // The indicator's ray looks past the hook's own volume.
    hook.SetLayer(engine::kIgnoreRaycastLayer);
    auto& volume = hook.AddComponent<engine::SphereCollider>();
    volume.SetRadius(0.3f);
    volume.SetTrigger(true);
    auto& joint = hook.AddComponent<engine::PhysicsJoint>();
    Shape(rt, hook, "HookModel", Vec3(0.0f), {0.3f, 0.3f, 0.1f}, BareSteel());
    SceneObject& ray = Node(rt, "RayOrigin", &hook, {0, -0.4f, 0}, {90.0f, 0, 0});
    SceneObject& indicator = rt.CreateObject("LifterIndicator");
    Shape(rt, indicator, "Ring", Vec3(0.0f), {0.5f, 0.02f, 0.5f}, MachineOrange());

    auto& lifter = root.AddComponent<game::CraneLifterScript>();
    // Lowest, the hook's ball (1.5 below the trolley, radius 0.3) reaches 0.2 into the
    // chassis's "Body" on its roof, so that the hoist let all the way down hooks it.
    lifter.boundry = {
        .minX = -1.0f, .minY = 2.5f, .maxX = 14.0f, .maxY = 7.0f, .minZ = -4.0f, .maxZ = 10.0f};
    lifter.moveSpeed = 3.0f;
    lifter.indictor = &indicator;
    lifter.rayOrigin = &ray;
    lifter.joint = &joint;
    return lifter;
}

void BuildPoolAndHolder(engine::Runtime& rt) {
    SceneObject& floor = rt.CreateObject("Floor");
    floor.SetPosition({5.0f, -0.25f, 3.0f});
    Volume(floor, {30.0f, 0.5f, 30.0f}, false);
    Shape(rt, floor, "Slab", Vec3(0.0f), {30.0f, 0.5f, 30.0f}, FloorConcrete());
    BuildHall(rt);

    SceneObject& pool = rt.CreateObject(welding::kPool);
    pool.SetPosition({10.0f, 0.0f, 0.0f});
    auto& dip =
        AddControl<engine::PanelGroup>(rt, pool, "DipTimer", {0.5f, 1.0f}, {0, -110}, {320, 40});
    auto& dipSlider =
        AddControl<engine::Slider>(rt, dip.Owner(), "DipSlider", {0.5f, 0.5f}, {0, 0}, {300, 24});
    dipSlider.interactable = false;
    dipSlider.SetMax(kDipSeconds);
    dipSlider.SetValue(kDipSeconds);
    dipSlider.Owner().SetActive(false);
    SceneObject& poolMarker = rt.CreateObject("PoolMarker", &pool);
    // No beacon on the pool nor the holder: the last weld ends the practice, so neither is
    // ever to be reached here.
    BuildMarker(rt, poolMarker, "Glow", {0.3f, 0.6f, 1.0f, 1.0f});
    poolMarker.SetActive(false);
    SceneObject& bath = Node(rt, "PoolTrigger", &pool, {0, 0.6f, 0});
    bath.SetTag("DippingPool");
    Volume(bath, {2.4f, 1.2f, 5.0f}, true);
    // Its bottom clears the floor: a see-through face on the floor's own plane would fight it
    // for depth in stripes.
    Shape(rt, pool, "Tank", {0, 0.61f, 0}, {2.6f, 1.18f, 5.2f}, PrimerBath());

    SceneObject& holder = rt.CreateObject(welding::kHolder);
    holder.SetPosition({kChassisAt.x, kChassisAt.y, 8.0f});
    holder.SetTag("CarHolder");
    Volume(holder, {2.0f, 0.8f, 4.6f}, true);
    Shape(rt, holder, "Cradle", {0, -0.3f, 0}, {2.0f, 0.1f, 4.6f}, MachineOrange());
}

}  // namespace

void BuildWeldingStation(engine::Runtime& rt) {
    // Started on its own, the station keeps the save file as the first scene would; after
    // another scene it uses the keeper that came along.
    if (game::DataManager::Instance() == nullptr) {
        rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels =
            1;
    }
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();
    auto& cueSource = rt.CreateObject("CueAudio").AddComponent<engine::SoundSource>();
    AddBackgroundMusic(rt, FactoryMusic());

    const GameplayScreen screen = BuildGameplayScreen(rt);
    const Arm arm = BuildArm(rt);
    const Chassis chassis = BuildChassis(rt, arm);
    game::CraneLifterScript& lifter = BuildLifter(rt);
    BuildPoolAndHolder(rt);

    SceneObject& orbit = rt.CreateObject("OrbitCamera");
    orbit.AddComponent<engine::Camera>();
    auto& orbitScript = orbit.AddComponent<game::MouseOrbitScript>();
    orbitScript.target = &arm.controls->Owner();
    orbitScript.eventTrigger = screen.orbitDrag;
    // It circles the arm 2 above its foot, at the default distance.
    orbitScript.yMinLimit = OrbitPitchAboveFloor(2.0f, orbitScript.maxDistance);

    SceneObject& mapObject = rt.CreateObject("MapCamera");
    mapObject.SetPosition({kChassisAt.x - 3.0f, 12.0f, -6.0f});
    auto& mapCamera = mapObject.AddComponent<engine::Camera>();
    mapCamera.viewportSize = {220.0f, 220.0f};
    mapCamera.depth = 1;
    auto& map = mapObject.AddComponent<game::LookAtScript>();
    map.target = chassis.object;

    SceneObject& levels = rt.CreateObject("Levels");
    SceneObject& levelObject = rt.CreateObject("Welding", &levels);
    auto& level = levelObject.AddComponent<WeldingStationLevel>();
    level.carState = WeldingCarState();
    levelObject.SetActive(false);
    AddStationControls(levelObject, screen, &orbitScript, {arm.controls});

    auto& manager = rt.CreateObject("GamePlayManager").AddComponent<game::GamePlayManager>();
    // This scene is the welding station whatever the menu selected.
    manager.canTest = true;
    manager.levelIndex = 0;
    manager.levelManager = {&level};
    manager.levels = {{"welding and primer dip"}};
    manager.objective = GameplayObjectives();
    manager.gpItems.roboticArm = arm.controls;
    manager.gpItems.chainLifter = &lifter;
    manager.gpItems.carChasis = chassis.object;
    manager.gpItems.camera = &orbitScript;
    manager.gpItems.mapCamera = &map;
    manager.gpItems.otherAudioSource = &cueSource;
    manager.gpItems.clip = {PoolCue(), SuccessCue()};
    ConnectScreen(screen, manager);
    // Beside the arm, facing the camera's start.
    BuildPaintBoard(rt, orbit, {-3.2f, 1.4f, 1.5f}, {-90.0f, 0.0f, 0.0f});
    BuildLevelDialogs(rt);
}

}  // namespace content
