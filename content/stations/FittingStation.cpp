// Station 1: the first robot arm brings the left door, the second arm the right door, and the
// chain lifter the bonnet, each to its open slot on the car.
//
// Layout, from the station's origin (where the first arm is moved to): the car 3.95 along +x
// facing +z, so that its door slots lie where the tool heads come with the first joints level;
// the second arm 7.9 along +x facing back at it; each door waits on a rack 70 degrees round
// from its slot, within its arm's reach; the bonnet waits on a stand 6 in front of the car,
// under the lifter's run.

#include <string>

#include <string_view>
#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/stations/Station.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "game/assembly/Pickables.h"
#include "game/levels/Level2.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kCarX = 3.95f;
constexpr float kSecondArmX = 7.9f;
constexpr float kRackYaw = -70.0f;
constexpr float kChain = 1.5f;
// The camera looks across the work from beside the car's rear, so arm, rack and car stand in a
// row across the screen.
constexpr float kFirstViewHeading = 20.0f;
constexpr float kSlotHeight = kLowestOrbitPoint;
const Vec3 kLifterView{0.0f, 0.0f, 1.0f};
const Vec3 kDoorSize{0.05f, 0.55f, 1.05f};
const Vec3 kBonnetSize{1.5f, 0.05f, 1.3f};

SceneObject& Node(engine::Runtime& rt, const char* name, SceneObject* parent, const Vec3& world) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetPosition(world);
    return o;
}

void Prop(engine::Runtime& rt, SceneObject& parent, const char* name, const Vec3& local,
          const Vec3& size, std::shared_ptr<engine::Material> material) {
    SceneObject& o = rt.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::Box(size);
    r.SetSharedMaterial(std::move(material));
}

// A loose part: tagged "Pickable", kinematic until grabbed, its collider enabled only while it
// is the current part; child 0 the marker the grabbing tool hides, child 1 the marker shown
// when it becomes current, then its pivot and model: the car's own part, in primer as the car
// is here.
game::Pickables& Pickable(engine::Runtime& rt, SceneObject& parent, const char* name,
                          const char* partName, const Vec3& at, const Vec3& size, const Vec3& pivot,
                          bool current, std::shared_ptr<engine::Mesh> mesh,
                          std::vector<engine::AssetRef<engine::Material>> materials) {
    SceneObject& o = Node(rt, name, &parent, at);
    o.SetTag("Pickable");
    auto& body = o.AddComponent<engine::RigidBody>();
    body.SetKinematic(true);
    body.SetMass(0.5f);
    body.SetLinearDamping(0.6f);
    body.SetAngularDamping(0.9f);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetEnabled(current);
    BuildMarker(rt, o, "GrabMarker", {1.0f, 0.8f, 0.2f, 1.0f}, 14.0f);
    SceneObject& currentMarker =
        BuildMarker(rt, o, "CurrentMarker", {0.3f, 1.0f, 0.4f, 1.0f}, 14.0f).Owner();
    currentMarker.SetActive(current);
    SceneObject& pivotNode = rt.CreateObject("Pivot", &o);
    pivotNode.SetLocalPosition(pivot);
    SceneObject& model = rt.CreateObject("Model", &o);
    auto& drawn = model.AddComponent<engine::MeshRenderer>();
    drawn.mesh = std::move(mesh);
    drawn.SetSharedMaterials(std::move(materials));
    auto& p = o.AddComponent<game::Pickables>();
    p.partName = partName;
    p.pivotTransform = &pivotNode;
    return p;
}

// A door hanging ready on its rack where the tool head comes at the rack's yaw, pivot at the
// top edge.
game::Pickables& Door(engine::Runtime& rt, SceneObject& parent, const RobotArm& arm,
                      const char* name, const char* partName, bool current) {
    const Vec3 head = ToolHeadAt(arm, kRackYaw, 0.0f, arm::kElbow);
    const Vec3 pivot{0.0f, 0.5f * kDoorSize.y, 0.0f};
    const Vec3 at = head - pivot - Vec3(0.0f, 0.05f, 0.0f);
    const float outward = std::string_view(partName) == "LeftDoor" ? -1.0f : 1.0f;
    game::Pickables& door =
        Pickable(rt, parent, name, partName, at, kDoorSize, pivot, current, CarDoorMesh(outward),
                 {PrimerGrey(), Trim(), PrimerGrey()});
    SceneObject& rack = Node(rt, "Rack", &parent, {at.x, 0.0f, at.z});
    Prop(rt, rack, "Post", {0, 0.5f * (at.y - 0.5f * kDoorSize.y), 0},
         {0.1f, at.y - 0.5f * kDoorSize.y, 0.8f}, MachineOrange());
    return door;
}

// Where the orbit camera circles while an arm works: below the middle of the arm, its door's
// rack and the car, turned to `heading` so that the camera behind it sees all three side by
// side.
SceneObject& ArmView(engine::Runtime& rt, SceneObject& parent, const char* name, const Vec3& arm,
                     const Vec3& rack, const Vec3& car, float heading) {
    Vec3 middle = (arm + rack + car) / 3.0f;
    // The level's camera looks 3 above its target; that puts its centre at the door slots.
    middle.y = kSlotHeight - 3.0f;
    SceneObject& o = Node(rt, name, &parent, middle);
    o.SetEulerAngles({0.0f, heading, 0.0f});
    return o;
}

}  // namespace

game::LevelManager& BuildFittingStation(StationSite& site) {
    engine::Runtime& rt = site.rt;
    SceneObject& level = site.levelObject;
    const Vec3 o = site.origin;

    SceneObject& start = Node(rt, "CarInitPoint", &level, o + Vec3(kCarX, 0.0f, 0.0f));
    for (float x : {-0.6f, 0.6f}) {
        for (float z : {-1.6f, 1.6f}) {
            Prop(rt, start, "Jig", {x, 0.15f, z}, {0.25f, 0.3f, 0.25f}, MachineOrange());
        }
    }
    SceneObject& armPlace = Node(rt, "ArmPosition", &level, o);

    // The racks are laid out for each arm standing where it works here: the first arm is still
    // at station 0 while the scene is built, so its rack is placed from a copy of its pose moved
    // by the station's offset.
    SceneObject& armRoot = site.arm.controls->Owner();
    const Vec3 armHome = armRoot.Position();
    armRoot.SetPosition(o);
    game::Pickables& leftDoor = Door(rt, level, site.arm, "LeftDoorPart", "LeftDoor", true);
    armRoot.SetPosition(armHome);

    const RobotArm second =
        BuildRobotArm(rt, "SecondArm", &level, o + Vec3(kSecondArmX, 0, 0), 180.0f);
    second.controls->canControl = false;
    game::Pickables& rightDoor = Door(rt, level, second, "RightDoorPart", "RightDoor", false);
    second.controls->Owner().SetActive(false);

    const Vec3 bonnetAt = o + Vec3(kCarX, 0.9f, 6.0f);
    game::Pickables& bonnet =
        Pickable(rt, level, "BonnetPart", "Bonnet", bonnetAt, kBonnetSize, Vec3(0.0f), false,
                 engine::Mesh::Box(kBonnetSize), {PrimerGrey()});
    Prop(rt, bonnet.Owner().Child(3), "Badge", {0, 0.03f, 0.55f}, {0.18f, 0.02f, 0.1f}, Chrome());
    SceneObject& stand = Node(rt, "BonnetStand", &level, {bonnetAt.x, 0.0f, bonnetAt.z});
    Prop(rt, stand, "Table", {0, 0.44f, 0}, {1.2f, 0.88f, 1.0f}, MachineOrange());

    game::CraneLifterScript& lifter =
        BuildChainLifter(rt, "ChainLifter", &level, o + Vec3(kCarX, 5.0f, 4.0f), kChain,
                         {.minX = o.x - 1.0f,
                          .minY = 2.4f,
                          .maxX = o.x + 9.0f,
                          .maxY = 6.0f,
                          .minZ = o.z - 3.0f,
                          .maxZ = o.z + 10.0f});
    lifter.Owner().SetActive(false);
    // The lifter's camera looks steeply down on its target, a little ahead of the trolley: the
    // hook and the bonnet stand below the objective and the part's name, with the car below
    // them, clear of the lifter's sticks in the corners.
    SceneObject& lifterView = rt.CreateObject("CameraView", &lifter.Owner());
    lifterView.SetLocalPosition(kLifterView);

    const Vec3 carAt = start.Position();
    SceneObject& firstView = ArmView(rt, level, "FirstArmView", o, leftDoor.Owner().Position(),
                                     carAt, kFirstViewHeading);
    SceneObject& secondView =
        ArmView(rt, level, "SecondArmView", second.controls->Owner().Position(),
                rightDoor.Owner().Position(), carAt, kFirstViewHeading + 180.0f);

    game::CarPartsController& car = *site.car.controller;
    car.carPartsPickAbles = {&leftDoor, &rightDoor, &bonnet};

    auto& fitting = level.AddComponent<game::Level2>();
    fitting.carInitPoint = &start;
    fitting.levelEndPoint = &start;
    fitting.roboticArmPoisition = &armPlace;
    fitting.secondRoboticArm = &second.controls->Owner();
    fitting.chainLifter = &lifter.Owner();
    fitting.firstArmView = &firstView;
    fitting.secondArmView = &secondView;
    fitting.lifterView = &lifterView;
    fitting.car = &car;
    fitting.carMaterials = {PrimerGrey()};
    fitting.carState = CarState(site.level);
    fitting.level2 = &fitting;
    AddStationControls(level, site.screen, site.manager.gpItems.camera.Get(),
                       {site.arm.controls, second.controls});
    return fitting;
}

}  // namespace content::stations
