/*
 * Builds the moving machines of a scene out of plain objects, primitive meshes and physics
 * components: a jointed robot arm and an overhead chain lifter. The arm is a chain of nested
 * objects, so turning one joint carries along all that hangs below it; the builder makes the
 * joints from the pedestal outwards, equips the tool head, then passes everything to a finishing
 * step that adds sparks, motor sound and controls. Two helpers serve scene layout: one poses a
 * built arm briefly to measure where its tool head lands, the other works out a camera pitch from
 * heights alone.
 */
#include "content/Machines.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "content/Assets.h"
#include "content/GameplayScreen.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "game/machines/RobotTriggerScript.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

// The offset and angles are applied after parenting and count from the parent; with a null parent
// they place the object in the world.
SceneObject& Node(engine::Runtime& rt, const char* name, SceneObject* parent, const Vec3& local,
                  const Vec3& euler = Vec3(0.0f)) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(local);
    o.SetLocalEulerAngles(euler);
    return o;
}

void Shape(engine::Runtime& rt, SceneObject& parent, const char* name, const Vec3& local,
           std::shared_ptr<engine::Mesh> mesh, const std::shared_ptr<engine::Material>& material,
           const Vec3& euler = Vec3(0.0f)) {
    SceneObject& o = Node(rt, name, &parent, local, euler);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(material);
}

// Joints given no limit, here the base and the wrist, keep the default-constructed boundary.
game::CraneControls::RoboticArm Joint(const char* name, SceneObject& node, const char* axis,
                                      game::CraneControls::Boundry limit = {}) {
    game::CraneControls::RoboticArm j;
    j.armName = name;
    j.armTransform = &node;
    j.armMovementAxisName = axis;
    j.boundryLimit = limit;
    return j;
}

}  // namespace

// Reads `a.base` and `a.first` through their pointers, so both must be set before the call;
// `a.controls` is filled in here.
void FinishRobotArm(engine::Runtime& rt, SceneObject& root, SceneObject& second, SceneObject& third,
                    game::RobotTriggerScript& tool, RobotArm& a) {
    // Beside the joints, not on them: the sparks stay where the last weld was.
    auto& sparks = Node(rt, "Sparks", &root, Vec3(0.0f), {-90.0f, 0, 0})
                       .AddComponent<engine::ParticleEmitter>();
    sparks.startColor = {1.0f, 0.85f, 0.3f, 1.0f};
    sparks.startSpeed = 3.0f;
    sparks.startLifetime = 0.3f;
    // At 120 particles a second living 0.3 seconds, about 36 are alive at once, which stays under
    // the cap of 64.
    sparks.emissionRate = 120.0f;
    sparks.coneAngle = 60.0f;
    sparks.gravityModifier = 1.0f;
    sparks.maxParticles = 64;
    sparks.Owner().SetActive(false);
    tool.weldingparticles = &sparks;

    auto& motor = root.AddComponent<engine::SoundSource>();
    motor.clip = ArmMotorSound();
    a.controls = &root.AddComponent<game::CraneControls>();
    a.controls->armBase = Joint("base", *a.base, axes::kArmBase);
    // The limits have to contain the start pose: the tilt of 15 lies within -30 to 60, and the
    // elbow's -45 within the second arm's -80 to 30.
    a.controls->firstArm =
        Joint("first arm", *a.first, axes::kFirstArm, {.maxAngel = 60.0f, .minAngel = -30.0f});
    a.controls->secondArm =
        Joint("second arm", second, axes::kSecondArm, {.maxAngel = 30.0f, .minAngel = -80.0f});
    a.controls->thirdArm = Joint("wrist", third, axes::kThirdArm);
    a.controls->audioSource = &motor;
}

RobotArm BuildRobotArm(engine::Runtime& rt, const char* name, SceneObject* parent,
                       const Vec3& position, float heading) {
    using engine::Mesh;
    RobotArm a;
    SceneObject& root = Node(rt, name, parent, position, {0, heading, 0});
    Shape(rt, root, "Pedestal", {0, 0.25f, 0}, Mesh::Cylinder(0.55f, 0.5f, 28), MachineOrange());
    a.base = &Node(rt, "Base", &root, {0, 0.5f, 0}, {0, arm::kStartYaw, 0});
    Shape(rt, *a.base, "Column", {0, 0.75f, 0}, Mesh::Cylinder(0.22f, 1.5f, 20), MachineOrange());
    // The shoulder height is measured from the arm's foot, but this offset starts at the base,
    // already 0.5 up: 2.0 - 0.5 = 1.5, which is also the top of the column.
    a.first =
        &Node(rt, "First", a.base, {0, arm::kShoulderHeight - 0.5f, 0}, {0, 0, arm::kStartTilt});
    Shape(rt, *a.first, "Shoulder", Vec3(0.0f), Mesh::Sphere(0.24f, 16, 10), BareSteel());
    // Boxes are centred on their object, so shifting by half the length makes the link run from
    // its joint at 0 to 1.5 along +x, where the next joint sits.
    Shape(rt, *a.first, "FirstLink", {arm::kFirstLink / 2, 0, 0},
          Mesh::Box({arm::kFirstLink, 0.25f, 0.25f}), MachineOrange());
    // The bend adds to the first joint's tilt because this object is its child: at the start 15 -
    // 45 leaves the second link pointing 30 degrees below level.
    SceneObject& second = Node(rt, "Second", a.first, {arm::kFirstLink, 0, 0}, {0, 0, arm::kElbow});
    Shape(rt, second, "Elbow", Vec3(0.0f), Mesh::Sphere(0.19f, 16, 10), BareSteel());
    Shape(rt, second, "SecondLink", {arm::kSecondLink / 2, 0, 0},
          Mesh::Box({arm::kSecondLink, 0.2f, 0.2f}), MachineOrange());
    SceneObject& third = Node(rt, "Third", &second, {arm::kSecondLink, 0, 0});
    Shape(rt, third, "Wrist", Vec3(0.0f), Mesh::Cylinder(0.1f, 0.2f, 16), BareSteel());

    a.toolHead = &Node(rt, "ToolHead", &third, {arm::kTorchReach, 0, 0});
    // Kinematic, because the tool head is carried by its parent joints and must not be pulled away
    // by gravity or contacts.
    a.toolHead->AddComponent<engine::RigidBody>().SetKinematic(true);
    auto& volume = a.toolHead->AddComponent<engine::SphereCollider>();
    volume.SetRadius(0.15f);
    volume.SetTrigger(true);
    a.toolHead->AddComponent<engine::SoundSource>().clip = WeldingSound();
    auto& joint = a.toolHead->AddComponent<engine::PhysicsJoint>();
    // Grabbed parts hang by their own pivot point, which the tool head sets.
    joint.SetAutoConfigureConnectedAnchor(false);
    auto& tool = a.toolHead->AddComponent<game::RobotTriggerScript>();
    tool.joint = &joint;
    // The order here becomes the order of `nozles`, so code that picks a tool by index depends on
    // it. All three start hidden, and whoever uses the arm switches on the one it needs.
    for (const char* n : {"Torch", "PaintNozzle", "Gripper"}) {
        SceneObject& nozzle = Node(rt, n, a.toolHead, {0.05f, 0, 0});
        Shape(rt, nozzle, "Model", Vec3(0.0f), Mesh::Box({0.2f, 0.08f, 0.08f}), BareSteel());
        if (std::string_view(n) == "Torch") {
            Shape(rt, nozzle, "Tip", {0.12f, 0, 0}, Mesh::Sphere(0.05f, 10, 6), TorchTip());
        }
        nozzle.SetActive(false);
        tool.nozles.emplace_back(&nozzle);
    }
    // Ahead of the nozzle boxes, which end at 0.05 + 0.1 = 0.15 along the tool's x axis.
    tool.rayCastPoint = &Node(rt, "RayPoint", a.toolHead, {0.2f, 0, 0});
    FinishRobotArm(rt, root, second, third, tool, a);
    return a;
}

Vec3 ToolHeadAt(const RobotArm& a, float yaw, float tilt, float elbow) {
    SceneObject& second = *a.first->Children()[0];
    // The rotations found here are written back after the measurement; otherwise the base and
    // first joint would stay in the trial pose.
    const engine::Quat base = a.base->LocalRotation();
    const engine::Quat first = a.first->LocalRotation();
    const engine::Quat bend = second.LocalRotation();
    a.base->SetLocalEulerAngles({0, yaw, 0});
    a.first->SetLocalEulerAngles({0, 0, tilt});
    second.SetLocalEulerAngles({0, 0, elbow});
    // Must be read while the trial angles are set, since the position follows from the parents'
    // rotations.
    const Vec3 at = a.toolHead->Position();
    a.base->SetLocalRotation(base);
    a.first->SetLocalRotation(first);
    second.SetLocalRotation(bend);
    return at;
}

game::CraneLifterScript& BuildChainLifter(engine::Runtime& rt, const char* name,
                                          SceneObject* parent, const Vec3& position, float chain,
                                          const game::CraneLifterScript::LifterBoundry& bounds) {
    using engine::Mesh;
    SceneObject& root = rt.CreateObject(name, parent);
    root.SetPosition(position);
    root.AddComponent<engine::RigidBody>().SetKinematic(true);
    Shape(rt, root, "Trolley", Vec3(0.0f), Mesh::Box({1.2f, 0.45f, 0.8f}), MachineOrange());
    Shape(rt, root, "Motor", {0, 0.35f, 0}, Mesh::Cylinder(0.2f, 0.3f, 16), BareSteel());
    // Centred half its length down, the chain spans from the trolley's centre to the hook: a chain
    // of 4 is placed at -2 and ends at -4.
    Shape(rt, root, "Chain", {0, -0.5f * chain, 0}, Mesh::Box({0.06f, chain, 0.06f}), BareSteel());
    SceneObject& hook = Node(rt, "Hook", &root, {0, -chain, 0});
    // The indicator's ray looks past the hook's own volume.
    hook.SetLayer(engine::kIgnoreRaycastLayer);
    auto& volume = hook.AddComponent<engine::SphereCollider>();
    volume.SetRadius(0.3f);
    volume.SetTrigger(true);
    auto& joint = hook.AddComponent<engine::PhysicsJoint>();
    Shape(rt, hook, "HookModel", Vec3(0.0f), Mesh::Box({0.35f, 0.3f, 0.1f}), BareSteel());
    // Starts 0.4 below the hook's centre, outside its trigger ball of radius 0.3, and the 90
    // degree pitch turns its forward axis straight down.
    SceneObject& ray = Node(rt, "RayOrigin", &hook, {0, -0.4f, 0}, {90.0f, 0, 0});
    // A sibling of the trolley, not its child, so it is not dragged along when the trolley moves
    // and needs placing on its own.
    SceneObject& indicator = rt.CreateObject("Indicator", parent);
    Shape(rt, indicator, "Ring", Vec3(0.0f), Mesh::Cylinder(0.3f, 0.02f, 20), MachineOrange());
    // Takes the floor to be at height 0: the disc is 0.02 thick, so its underside sits 0.01 above
    // it and does not flicker against the floor.
    indicator.SetPosition({position.x, 0.02f, position.z});

    auto& lifter = root.AddComponent<game::CraneLifterScript>();
    lifter.boundry = bounds;
    lifter.moveSpeed = 3.0f;
    lifter.indictor = &indicator;
    lifter.rayOrigin = &ray;
    lifter.joint = &joint;
    return lifter;
}

// `distance` must be above zero, as it divides. The clamp keeps the sine within asin's domain:
// when the pivot is higher than the distance can use up, the result is -90, straight below. A
// pivot lower than the clearance gives a positive pitch, which holds the camera above it.
float OrbitPitchAboveFloor(float pivotHeight, float distance) {
    // At pitch p the camera stands distance x sin(p) above the point it circles.
    const float drop = std::clamp((pivotHeight - kOrbitFloorClearance) / distance, -1.0f, 1.0f);
    // For a pivot at 2.0 and a distance of 6.5 the drop is 1.4 / 6.5 = 0.215, giving about -12.4
    // degrees; the factor turns radians into degrees, and the sign is negative because the camera
    // is below the pivot.
    return -std::asin(drop) * 57.29578f;
}

}  // namespace content
