#include <string>
#include <vector>

#include "content/Assets.h"
#include "content/Machines.h"
#include "content/stations/LineDressing.h"
#include "content/stations/Station.h"
#include "content/stations/StationKit.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "game/assembly/Pickables.h"
#include "game/levels/Level4.h"
#include "game/machines/CraneLifterScript.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

// The trolley's highest and lowest heights and the chain under it: the hook comes down to 0.7
// above the floor, low enough for a part on the rack and for a tyre to reach its slot.
constexpr float kTrolleyHeight = 5.0f;
constexpr float kLowest = 2.2f;
constexpr float kChainLength = 1.5f;

// The overhead gantry the chain lifter runs on, around the station's area.
game::CraneLifterScript& BuildGantryLifter(engine::Runtime& rt, SceneObject& area,
                                           const Vec3& start) {
    static const auto yellow = kit::Paint("gantry yellow", Vec4(0.95f, 0.72f, 0.1f, 1.0f));
    SceneObject& frame = kit::Node(rt, "Gantry", &area, Vec3(0.0f));
    for (float x : {-4.8f, 4.8f}) {
        for (float z : {-4.2f, 4.2f}) {
            kit::Box(rt, frame, "Leg", {x, 2.6f, z}, {0.3f, 5.2f, 0.3f}, yellow);
        }
        kit::Box(rt, frame, "Rail", {x, 5.35f, 0}, {0.35f, 0.3f, 8.7f}, yellow);
    }
    kit::Box(rt, frame, "Bridge", {0, 5.35f, 0}, {9.6f, 0.25f, 0.3f}, yellow);
    const Vec3 c = area.Position();
    const game::CraneLifterScript::LifterBoundry bounds{.minX = c.x - 4.4f,
                                                        .minY = c.y + kLowest,
                                                        .maxX = c.x + 4.2f,
                                                        .maxY = c.y + kTrolleyHeight,
                                                        .minZ = c.z - 3.9f,
                                                        .maxZ = c.z + 3.9f};
    auto& lifter = BuildChainLifter(rt, "ChainLifter", &area, c + start, kChainLength, bounds);
    lifter.moveSpeed = 4.0f;
    return lifter;
}

// The shape of a loose part as it waits on the rack.
struct PartLook {
    std::string name;
    const engine::Ref<game::CarParts>* slot;
    Vec3 rackAt;           // in the area's space
    Vec3 size;             // box parts
    float tyreRadius = 0;  // tyres: a wheel on its side, axle along x
    std::shared_ptr<engine::Material> material;
    bool pane = false;  // the car's windscreen: a glass pane in its seal
    Vec3 drawn{0.0f};   // box parts drawn at another size than their collider (the car's own)
};


game::Pickables& BuildPart(engine::Runtime& rt, SceneObject& area, const PartLook& look) {
    SceneObject& o = kit::Node(rt, look.name, &area, look.rackAt);
    o.SetTag("Pickable");
    auto& body = o.AddComponent<engine::RigidBody>();
    body.SetMass(look.tyreRadius > 0 ? 15.0f : 8.0f);
    body.SetAngularDamping(0.8f);
    body.SetLinearDamping(0.3f);
    body.SetKinematic(true);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    if (look.tyreRadius > 0) {
        const float width = 0.24f;
        kit::Volume(o, {width, 2 * look.tyreRadius, 2 * look.tyreRadius}, false);
        r.mesh = CarTyreMesh();
        // The mesh runs along y; the wheel lies with its axle along x.
        o.SetLocalEulerAngles({0, 0, 90});
        o.GetComponent<engine::BoxCollider>()->SetSize(
            {2 * look.tyreRadius, width, 2 * look.tyreRadius});
    } else {
        kit::Volume(o, look.size, false);
        r.mesh = engine::Mesh::Box(look.drawn == Vec3(0.0f) ? look.size : look.drawn);
    }
    r.SetSharedMaterial(look.material);
    if (look.pane) {
        // A pane in its seal: the seal is slot 0, which the windscreen station paints the
        // car's colour; the glass in slot 1 stays clear.
        r.mesh = CarPaneMesh(kWindscreenPane);
        r.SetSharedMaterials({CarPaint(), Glass()});
    }
    o.GetComponent<engine::BoxCollider>()->SetEnabled(false);

    auto& part = o.AddComponent<game::Pickables>();
    part.partName = (*look.slot)->partName;
    // Child 0: the grab marker a tool hides; child 1: the glow shown when it is on offer.
    SceneObject& grab = kit::Node(rt, "GrabMarker", &o, Vec3(0.0f));
    (void)grab;
    SceneObject& offer = kit::Node(rt, "OfferMarker", &o, Vec3(0.0f), {-90, 0, 0});
    auto& glow = offer.AddComponent<engine::ParticleEmitter>();
    glow.startColor = {0.3f, 1.0f, 0.5f, 1.0f};
    glow.startSpeed = 0.7f;
    glow.startLifetime = 0.7f;
    glow.emissionRate = 14.0f;
    glow.maxParticles = 16;
    offer.SetActive(false);
    part.pivotTransform = &kit::Node(rt, "Pivot", &o, Vec3(0.0f));
    if (look.tyreRadius > 0) {
        auto& rim = kit::Node(rt, "Rim", &o, Vec3(0.0f)).AddComponent<engine::MeshRenderer>();
        rim.mesh = CarRimMesh();
        rim.SetSharedMaterials({CarPaint(), Chrome(), Chrome()});
    }
    return part;
}

game::Level4& BuildPartsStation(StationSite& site, const std::vector<PartLook>& looks,
                                const Vec3& lifterStart, const Vec3* lifterWorkAt,
                                LineDressing dressing) {
    engine::Runtime& rt = site.rt;
    SceneObject& area = kit::Node(rt, "Area", &site.levelObject, site.origin);
    SceneObject& carPoint = kit::Node(rt, "CarInitPoint", &area, {0.8f, 0, 0});
    // The line through the station: the car before this one ahead of it, the next one behind,
    // the rack the loose parts wait on and the parts in stock past it.
    dressing.carAt = carPoint.LocalPosition();
    dressing.tracks = {{dressing.carAt.x, -9.6f, 16.6f}};
    dressing.stockAt = {-6.9f, 0.0f, 0.0f};
    dressing.rackAt = {-3.2f, 0.0f, 0.0f};
    dressing.rackSize = {2.0f, 0.5f, 7.0f};
    BuildLineDressing(rt, area, dressing);
    game::CraneLifterScript& lifter = BuildGantryLifter(rt, area, lifterStart);

    auto& level = site.levelObject.AddComponent<game::Level4>();
    level.carState = CarState(site.level);
    level.carInitPoint = &carPoint;
    level.levelEndPoint = &carPoint;
    level.chainLifter = &lifter.Owner();
    level.chainLifterPos = lifterWorkAt != nullptr
                               ? &kit::Node(rt, "LifterStart", &area, *lifterWorkAt)
                               : &lifter.Owner();
    level.car = site.car.controller;
    for (const PartLook& look : looks)
        level.carPartsPickAbles.emplace_back(&BuildPart(rt, area, look));
    // The lifter is the only machine here.
    AddStationControls(site.levelObject, site.screen, site.manager.gpItems.camera.Get(), {});
    return level;
}

}  // namespace

game::LevelManager& BuildWindscreenStation(StationSite& site) {
    const auto glass = Glass();
    const auto trim = Trim();
    const game::CarOriginalParts& parts = site.car.controller->carParts;
    const std::vector<PartLook> looks = {
        {"Windscreen", &parts.windScreen, {-3.2f, 0.53f, -2.2f}, {1.3f, 0.05f, 0.65f}, 0, glass,
         true},
        {"FrontBumper", &parts.frontBumber, {-3.2f, 0.63f, 0.2f}, {1.8f, 0.25f, 0.2f}, 0, trim,
         false, car::kBumperSize},
        {"BackBumper", &parts.backBumber, {-3.2f, 0.63f, 2.4f}, {1.8f, 0.25f, 0.2f}, 0, trim,
         false, car::kBumperSize},
    };
    LineDressing line;
    line.cars = {{{0.8f, 0, 8.8f}, LineStage::kGlazed, 0},
                 {{0.8f, 0, -7.6f}, LineStage::kPainted, 1}};
    line.stock = LineDressing::Stock::kGlassAndBumpers;
    return BuildPartsStation(site, looks, {-1.0f, kTrolleyHeight, -1.0f}, nullptr, line);
}

game::LevelManager& BuildTyreStation(StationSite& site) {
    const auto rubber = Rubber();
    const game::CarOriginalParts& parts = site.car.controller->carParts;
    const float r = 0.33f;
    const std::vector<PartLook> looks = {
        {"FrontLeftTyre", &parts.frontleftTyre, {-3.2f, 0.5f + r, -2.4f}, {}, r, rubber},
        {"BackLeftTyre", &parts.backlefttyre, {-3.2f, 0.5f + r, -0.8f}, {}, r, rubber},
        {"FrontRightTyre", &parts.frontRightTyre, {-3.2f, 0.5f + r, 0.8f}, {}, r, rubber},
        {"BackRightTyre", &parts.backRightTyre, {-3.2f, 0.5f + r, 2.4f}, {}, r, rubber},
    };
    // Parked at the end of its rails; the station brings it over the rack to start.
    const Vec3 workAt{-2.0f, kTrolleyHeight, -2.4f};
    LineDressing line;
    line.cars = {{{0.8f, 0, 8.8f}, LineStage::kOnWheels, 1},
                 {{0.8f, 0, -7.6f}, LineStage::kGlazed, 2}};
    line.stock = LineDressing::Stock::kTyres;
    return BuildPartsStation(site, looks, {3.5f, kTrolleyHeight, 3.5f}, &workAt, line);
}

}  // namespace content::stations
