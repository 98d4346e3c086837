#include <string>
#include <vector>

#include "content/Machines.h"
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
    bool pane = false;  // a glass pane in a seal: `material` is the glass
};

std::shared_ptr<engine::Material> SealRubber() {
    static const auto m = kit::Paint("pane seal", Vec4(0.08f, 0.08f, 0.09f, 1.0f));
    return m;
}

// A flat pane of `size` (thin along y) in submesh 1, its seal round the edge in submesh 0.
std::shared_ptr<engine::Mesh> PaneMesh(const Vec3& size) {
    constexpr float kSeal = 0.05f;
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> seal;
    std::vector<std::uint32_t> glass;
    auto add = [&](std::vector<std::uint32_t>& into, const Vec3& at, const Vec3& box) {
        const auto piece = engine::Mesh::Box(box);
        const auto base = static_cast<std::uint32_t>(v.size());
        for (const Vec3& p : piece->Vertices()) v.push_back(p + at);
        for (const Vec3& q : piece->Normals()) n.push_back(q);
        for (const engine::Vec2& t : piece->Uv()) uv.push_back(t);
        for (std::uint32_t i : piece->Triangles()) into.push_back(base + i);
    };
    const float hx = 0.5f * size.x;
    const float hz = 0.5f * size.z;
    add(glass, Vec3(0.0f), {size.x - 2 * kSeal, 0.6f * size.y, size.z - 2 * kSeal});
    add(seal, {0, 0, hz - 0.5f * kSeal}, {size.x, size.y, kSeal});
    add(seal, {0, 0, -hz + 0.5f * kSeal}, {size.x, size.y, kSeal});
    add(seal, {hx - 0.5f * kSeal, 0, 0}, {kSeal, size.y, size.z - 2 * kSeal});
    add(seal, {-hx + 0.5f * kSeal, 0, 0}, {kSeal, size.y, size.z - 2 * kSeal});
    auto mesh = std::make_shared<engine::Mesh>("Pane");
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUv(std::move(uv));
    const std::size_t sealCount = seal.size();
    const std::size_t glassCount = glass.size();
    seal.insert(seal.end(), glass.begin(), glass.end());
    mesh->SetTriangles(std::move(seal));
    mesh->SetSubMeshes({{0, sealCount}, {sealCount, glassCount}});
    return mesh;
}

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
        r.mesh = engine::Mesh::Cylinder(look.tyreRadius, width, 20);
        // The mesh runs along y; the wheel lies with its axle along x.
        o.SetLocalEulerAngles({0, 0, 90});
        o.GetComponent<engine::BoxCollider>()->SetSize(
            {2 * look.tyreRadius, width, 2 * look.tyreRadius});
    } else {
        kit::Volume(o, look.size, false);
        r.mesh = engine::Mesh::Box(look.size);
    }
    r.SetSharedMaterial(look.material);
    if (look.pane) {
        // A pane in its seal: the seal is slot 0, which the windscreen station paints the
        // car's colour; the glass in slot 1 stays clear.
        r.mesh = PaneMesh(look.size);
        r.SetSharedMaterials({SealRubber(), look.material});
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
    return part;
}

game::Level4& BuildPartsStation(StationSite& site, const std::vector<PartLook>& looks,
                                const Vec3& lifterStart, const Vec3* lifterWorkAt) {
    engine::Runtime& rt = site.rt;
    SceneObject& area = kit::Node(rt, "Area", &site.levelObject, site.origin);
    static const auto rackGrey = kit::Paint("rack grey", Vec4(0.35f, 0.38f, 0.42f, 1.0f));

    kit::Box(rt, area, "Rack", {-3.2f, 0.25f, 0}, {2.0f, 0.5f, 7.0f}, rackGrey);
    SceneObject& carPoint = kit::Node(rt, "CarInitPoint", &area, {0.8f, 0, 0});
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
    static const auto glass = kit::Paint("loose glass", Vec4(0.55f, 0.75f, 0.9f, 0.5f));
    static const auto trim = kit::Paint("loose bumper", Vec4(0.15f, 0.15f, 0.16f, 1.0f));
    const game::CarOriginalParts& parts = site.car.controller->carParts;
    const std::vector<PartLook> looks = {
        {"Windscreen", &parts.windScreen, {-3.2f, 0.53f, -2.2f}, {1.3f, 0.05f, 0.65f}, 0, glass,
         true},
        {"FrontBumper", &parts.frontBumber, {-3.2f, 0.63f, 0.2f}, {1.8f, 0.25f, 0.2f}, 0, trim},
        {"BackBumper", &parts.backBumber, {-3.2f, 0.63f, 2.4f}, {1.8f, 0.25f, 0.2f}, 0, trim},
    };
    return BuildPartsStation(site, looks, {-1.0f, kTrolleyHeight, -1.0f}, nullptr);
}

game::LevelManager& BuildTyreStation(StationSite& site) {
    static const auto rubber = kit::Paint("loose tyre", Vec4(0.07f, 0.07f, 0.08f, 1.0f));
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
    return BuildPartsStation(site, looks, {3.5f, kTrolleyHeight, 3.5f}, &workAt);
}

}  // namespace content::stations
