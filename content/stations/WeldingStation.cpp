// Station 0: the welding arm welds the chassis point by point; the chain lifter hooks the
// welded body by its roof, dips it in the "Dipping Pool" until the dip slider runs out, and
// sets it down in the car holder at the end of the line.
//
// Layout, from the station's origin (the arm's foot): the car 3.5 along +x facing +z, its
// left side towards the arm; the pool 7 along +z from the car, the holder 14 along (its volume
// shown with the end area once the dip is done). The lifter runs above the car's line between
// its bounds.

#include <string>

#include "content/Assets.h"
#include "content/PaintBoard.h"
#include "content/TargetBeacon.h"
#include "content/stations/LineDressing.h"
#include "content/stations/Station.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level1.h"
#include "game/machines/MouseOrbitScript.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kWeldYawStep = 20.0f;
constexpr float kWeldViewAcross = 2.6f;
constexpr float kDipSeconds = 3.0f;
constexpr float kChain = 1.5f;
// The hook catches the roof's hook point on the way down and lowers the hanging body into
// the pool and the holder without its hull reaching the floor.
constexpr float kLifterLowest = 3.1f;
constexpr float kLifterHighest = 6.0f;

SceneObject& Node(engine::Runtime& rt, const char* name, SceneObject* parent, const Vec3& world) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetPosition(world);
    return o;
}

void Prop(engine::Runtime& rt, SceneObject& parent, const char* name, const Vec3& local,
          std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material) {
    SceneObject& o = rt.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(std::move(material));
}

void Glow(engine::Runtime& rt, SceneObject& parent, const Vec3& world, const engine::Vec4& color) {
    SceneObject& o = Node(rt, "Glow", &parent, world);
    o.SetLocalEulerAngles({-90.0f, 0, 0});
    auto& e = o.AddComponent<engine::ParticleEmitter>();
    e.startColor = color;
    e.startSpeed = 0.8f;
    e.startLifetime = 1.0f;
    e.emissionRate = 16.0f;
    e.coneAngle = 30.0f;
    e.maxParticles = 24;
}

engine::BoxCollider& Volume(SceneObject& o, const Vec3& size, const Vec3& centre, bool trigger) {
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.SetSize(size);
    c.SetCenter(centre);
    c.SetTrigger(trigger);
    return c;
}

// The pool: child 0 the dip timer panel with the slider as its child 0, child 1 the marker
// shown while the chassis is to be dipped (the map camera's vantage point, glow at the bath),
// then the trigger volume tagged "DippingPool" and the tank.
void BuildPool(engine::Runtime& rt, SceneObject& level, const Vec3& at) {
    SceneObject& pool = Node(rt, "Dipping Pool", &level, at);
    // At the foot of the screen, between the lifter's sticks: the lifter's steep view shows the
    // holder ahead near the top while the body is carried to it.
    auto& dip = AddControl<engine::PanelGroup>(rt, pool, "DipTimer", {0.5f, 0.0f}, {0, 60},
                                               {320, 40});
    auto& slider = AddControl<engine::Slider>(rt, dip.Owner(), "DipSlider", {0.5f, 0.0f},
                                              {0, 70}, {300, 24});
    slider.interactable = false;
    slider.SetMax(kDipSeconds);
    slider.SetValue(kDipSeconds);
    slider.Owner().SetActive(false);

    SceneObject& marker = Node(rt, "PoolMarker", &pool, at + Vec3(-3.0f, 8.0f, -5.0f));
    Glow(rt, marker, at + Vec3(0, 1.0f, 0), {0.3f, 0.6f, 1.0f, 1.0f});
    // The bath's surface glows, and an arrow over its near end (the end the lifter's steep
    // view sees lowest on the screen, clear of the banner) points down into it.
    BuildTargetBeacon(rt, marker, kPlaceBeacon,
                      {.at = at + Vec3(0.0f, 0.92f, 0.0f) - marker.Position(),
                       .arrow = {0.0f, 1.0f, -1.6f},
                       .halo = {1.3f, 0.05f, 2.5f},
                       .length = 1.0f});
    marker.SetActive(false);

    SceneObject& bath = Node(rt, "PoolTrigger", &pool, at);
    bath.SetTag("DippingPool");
    Volume(bath, {2.6f, 1.0f, 5.0f}, {0, 0.5f, 0}, true);

    const Vec3 tank{3.0f, 1.0f, 5.4f};
    // The bath's bottom clears the floor, so that the two do not fight for depth in stripes.
    Prop(rt, pool, "Primer", {0, 0.46f, 0}, engine::Mesh::Box({2.8f, 0.88f, 5.2f}), PrimerBath());
    for (float side : {-1.0f, 1.0f}) {
        Prop(rt, pool, "WallSide", {side * 0.5f * tank.x, 0.5f, 0},
             engine::Mesh::Box({0.1f, tank.y, tank.z}), MachineOrange());
        Prop(rt, pool, "WallEnd", {0, 0.5f, side * 0.5f * tank.z},
             engine::Mesh::Box({tank.x, tank.y, 0.1f}), MachineOrange());
    }
}

}  // namespace

game::LevelManager& BuildWeldingStation(StationSite& site) {
    engine::Runtime& rt = site.rt;
    SceneObject& level = site.levelObject;
    const Vec3 o = site.origin;
    const Vec3 carAt = site.car.object->Position();

    // The weld points sit where the torch comes with the first joint level, one base turn of
    // 20 degrees apart: lowering the first joint from the start pose reaches the first.
    auto& welds = site.car.controller->carChasisWeldingparts;
    for (std::size_t i = 0; i < welds.size(); ++i) {
        const float yaw = arm::kStartYaw + kWeldYawStep * static_cast<float>(i);
        game::WeldingParts& weld = engine::Need(
            welds[i], "CarPartsController.carChasisWeldingparts[" + std::to_string(i) + "]");
        SceneObject& point = weld.Owner();
        point.SetPosition(ToolHeadAt(site.arm, yaw, 0.0f, arm::kElbow));
        engine::Need(weld.lookPoint, "WeldingParts.lookPoint of \"" + point.Path() + "\"")
            .SetPosition(point.Position() + Vec3(-1.5f, 4.0f, -1.5f));
    }

    SceneObject& start = Node(rt, "CarInitPoint", &level, carAt);
    // The jig the bare shell stands on while it is welded.
    for (float x : {-0.6f, 0.6f}) {
        for (float z : {-1.6f, 1.6f}) {
            Prop(rt, start, "Jig", {x, 0.15f, z}, engine::Mesh::Box({0.25f, 0.3f, 0.25f}),
                 MachineOrange());
        }
    }

    // The line the bodies come down: the track up to the jig with the next shell waiting on
    // it, and a lane of shells beyond the arm.
    LineDressing line;
    line.carAt = carAt - o;
    line.carSkid = false;
    line.tracks = {{line.carAt.x, -9.6f, 3.2f}, {-5.8f, -9.6f, 16.6f}};
    line.cars = {{line.carAt + Vec3(0, 0, -7.4f), LineStage::kBareShell, 0}};
    for (float z : {-3.0f, 3.2f, 9.4f}) {
        line.cars.push_back({{-5.8f, 0.0f, z}, LineStage::kBareShell, 0});
    }
    BuildLineDressing(rt, Node(rt, "Line", &level, o), line);

    const Vec3 poolAt = o + Vec3(carAt.x - o.x, 0.0f, 7.0f);
    BuildPool(rt, level, poolAt);

    const Vec3 holderAt = o + Vec3(carAt.x - o.x, 0.0f, 14.0f);
    SceneObject& rails = Node(rt, "HolderRails", &level, holderAt);
    for (float x : {-0.75f, 0.75f}) {
        Prop(rt, rails, "Rail", {x, 0.1f, 0}, engine::Mesh::Box({0.2f, 0.2f, 4.4f}),
             MachineOrange());
    }

    // The holder's volume belongs to the end area, which shows once the dip is done: before
    // that a body carried past the pool is not taken.
    SceneObject& end = Node(rt, "LevelEnd", &level, holderAt);
    Node(rt, "View", &end, holderAt + Vec3(-3.0f, 8.0f, -5.0f));
    Glow(rt, end, holderAt + Vec3(0, 0.2f, 0), {0.3f, 1.0f, 0.4f, 1.0f});
    TargetBeacon& holderBeacon = BuildTargetBeacon(rt, end, kPlaceBeacon,
                      {.at = {0.0f, 0.22f, 0.0f},
                       .arrow = {0.0f, 1.2f, -1.6f},
                       .halo = {0.95f, 0.05f, 2.2f},
                       .length = 1.0f});
    holderBeacon.setDown = site.car.controller;
    SceneObject& holder = Node(rt, "CarHolder", &end, holderAt);
    holder.SetTag("CarHolder");
    Volume(holder, {2.0f, 0.6f, 4.4f}, {0, 0.3f, 0}, true);
    end.SetActive(false);

    game::CraneLifterScript& lifter =
        BuildChainLifter(rt, "ChainLifter", &level, {carAt.x, 5.0f, carAt.z}, kChain,
                         {.minX = o.x - 1.0f,
                          .minY = kLifterLowest,
                          .maxX = o.x + 8.0f,
                          .maxY = kLifterHighest,
                          .minZ = o.z - 3.0f,
                          .maxZ = o.z + 16.0f});
    lifter.Owner().SetActive(false);
    site.manager.gpItems.chainLifter = &lifter;

    // The hint between the arm's sticks for the first seconds. Panels below scene objects
    // cover the screen; their controls are placed within it.
    auto& hint =
        AddControl<engine::PanelGroup>(rt, level, "HandHint", {0.5f, 0.0f}, {0, 0}, {300, 60});
    AddControl<engine::TextLabel>(rt, hint.Owner(), "Text", {0.5f, 0.0f}, {0, 60}, {290, 50}).text =
        "Drag the sticks to move the arm";
    hint.Owner().SetActive(false);

    // Beside the arm, facing the camera's start: the pointer paints on it. It moves with the
    // camera's view, so that it lies where it lies on the screen of the welding practice.
    BuildPaintBoard(rt, site.manager.gpItems.camera->Owner(),
                    o + Vec3(kWeldViewAcross - 3.2f, 1.4f, 1.5f),
                    {-90.0f, 0.0f, 0.0f}, &level);

    auto& welding = level.AddComponent<game::Level1>();
    welding.carInitPoint = &start;
    welding.handAnim = &hint.Owner();
    welding.levelEndPoint = &end;
    welding.roboticArmPoisition = &site.arm.controls->Owner();
    // The camera behind the arm circles a point between the arm and the car, so that the car
    // and its weld points stand in the middle of the screen, clear of the arm's right stick.
    welding.armView = &Node(rt, "ArmView", &level, o + Vec3(kWeldViewAcross, 0.0f, 0.0f));
    welding.carMaterials = {PrimerGrey()};
    welding.carState = CarState(site.level);
    welding.level1 = &welding;
    AddStationControls(level, site.screen, site.manager.gpItems.camera.Get(), {site.arm.controls});
    return welding;
}

}  // namespace content::stations
