#include "content/stations/LineDressing.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content::stations {
namespace {

using engine::Mat4;
using engine::Material;
using engine::Mesh;
using engine::Vec3;
using engine::Vec4;
using MaterialPtr = std::shared_ptr<Material>;

MaterialPtr LineSteel() {
    static const auto m = Surface("line track steel", Vec4(0.30f, 0.33f, 0.37f, 1.0f), 0.45f, 0.7f);
    return m;
}
MaterialPtr LaneYellow() {
    static const auto m = Surface("line lane yellow", Vec4(0.92f, 0.72f, 0.08f, 1.0f), 0.3f);
    return m;
}
// The steel of the line's bodies before the primer, lighter than the machines' steel.
MaterialPtr BodyInWhite() {
    static const auto m = Surface("line body steel", Vec4(0.74f, 0.76f, 0.78f, 1.0f), 0.5f, 0.3f);
    return m;
}
MaterialPtr Pallet() {
    static const auto m = Surface("pallet wood", Vec4(0.64f, 0.48f, 0.28f, 1.0f), 0.1f);
    return m;
}
// The cars' glass as the line shows it: tinted, and drawn solid (there is nothing inside).
MaterialPtr LineGlass() {
    static const auto m = Surface("line car glass", Vec4(0.10f, 0.15f, 0.22f, 1.0f), 0.9f);
    return m;
}
// The paints of the line's other cars, by `LineDressing::Car::paint`.
MaterialPtr LinePaint(int which) {
    static const MaterialPtr paints[] = {
        Surface("line car blue", Vec4(0.10f, 0.25f, 0.70f, 1.0f), 0.7f),
        Surface("line car white", Vec4(0.90f, 0.90f, 0.88f, 1.0f), 0.7f),
        Surface("line car red", Vec4(0.78f, 0.08f, 0.08f, 1.0f), 0.7f),
    };
    return paints[static_cast<std::size_t>(which) % std::size(paints)];
}

// Meshes merged into one, a submesh per material, each material's slot made as it is first used.
class Merge {
public:
    // Slots for `materials` first, in this order: a slot drawn earlier hides what a later one
    // would shade under it, so what lies on top comes first.
    explicit Merge(const std::vector<MaterialPtr>& materials) {
        for (const MaterialPtr& m : materials) PartOf(m);
    }

    // `source`'s submesh `sub` (all of it when it has one) placed by `placed`, in `material`.
    // Faces turned to the floor are left out (every view looks down on the floor's things),
    // and with `upward` false those turned to the roof too (a tyre under another).
    void Add(const MaterialPtr& material, const Mesh& source, const Mat4& placed,
             std::size_t sub = 0, bool upward = true) {
        Part& p = PartOf(material);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placed)));
        const auto& v = source.Vertices();
        const auto& n = source.Normals();
        const auto& t = source.Triangles();
        const auto& subs = source.SubMeshes();
        std::size_t first = 0, count = t.size();
        if (sub < subs.size()) {
            first = subs[sub].start;
            count = subs[sub].count;
        }
        // Each source vertex's place in the part, taken as a kept face first needs it.
        std::vector<std::uint32_t> taken(v.size(), kNone);
        const auto take = [&](std::uint32_t i) {
            if (taken[i] == kNone) {
                taken[i] = static_cast<std::uint32_t>(p.vertices.size());
                p.vertices.push_back(Vec3(placed * Vec4(v[i], 1.0f)));
                p.normals.push_back(i < n.size() ? glm::normalize(normalMatrix * n[i])
                                                 : engine::kUp);
            }
            return taken[i];
        };
        for (std::size_t i = first; i + 2 < first + count; i += 3) {
            const Vec3 a = Vec3(placed * Vec4(v[t[i]], 1.0f));
            const Vec3 b = Vec3(placed * Vec4(v[t[i + 1]], 1.0f));
            const Vec3 c = Vec3(placed * Vec4(v[t[i + 2]], 1.0f));
            const Vec3 face = glm::cross(b - a, c - a);
            const float length = glm::length(face);
            if (!(length > 0.0f)) continue;
            const float up = face.y / length;
            if (up < -0.7f || (!upward && up > 0.7f)) continue;
            for (std::size_t k = 0; k < 3; ++k) p.triangles.push_back(take(t[i + k]));
        }
    }
    // Every submesh of `source`, each in its material.
    void AddAll(const std::vector<MaterialPtr>& materials, const Mesh& source, const Mat4& placed) {
        for (std::size_t i = 0; i < materials.size(); ++i) Add(materials[i], source, placed, i);
    }
    // A box of `size` placed by `placed` (its middle at the placement's origin).
    void Box(const MaterialPtr& material, const Mat4& placed, const Vec3& size) {
        static const std::shared_ptr<Mesh> unit = Mesh::Box(Vec3(1.0f));
        Add(material, *unit, glm::scale(placed, size));
    }
    void Box(const MaterialPtr& material, const Vec3& at, const Vec3& size) {
        Box(material, glm::translate(Mat4(1.0f), at), size);
    }

    std::shared_ptr<Mesh> Build(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        std::vector<Vec3> vertices, normals;
        std::vector<std::uint32_t> triangles;
        std::vector<engine::SubMesh> subMeshes;
        std::erase_if(parts_, [](const Part& p) { return p.triangles.empty(); });
        for (Part& p : parts_) {
            const auto base = static_cast<std::uint32_t>(vertices.size());
            subMeshes.push_back({triangles.size(), p.triangles.size()});
            vertices.insert(vertices.end(), p.vertices.begin(), p.vertices.end());
            normals.insert(normals.end(), p.normals.begin(), p.normals.end());
            for (std::uint32_t t : p.triangles) triangles.push_back(base + t);
        }
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::vector<engine::Vec2>(mesh->Vertices().size(), engine::Vec2(0.0f)));
        mesh->SetTriangles(std::move(triangles));
        mesh->SetSubMeshes(std::move(subMeshes));
        return mesh;
    }
    std::vector<engine::AssetRef<Material>> Materials() const {
        std::vector<engine::AssetRef<Material>> out;
        for (const Part& p : parts_) out.emplace_back(p.material);
        return out;
    }

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;
    struct Part {
        MaterialPtr material;
        std::vector<Vec3> vertices, normals;
        std::vector<std::uint32_t> triangles;
    };
    Part& PartOf(const MaterialPtr& material) {
        for (Part& p : parts_) {
            if (p.material == material) return p;
        }
        parts_.push_back({material, {}, {}, {}});
        return parts_.back();
    }
    std::vector<Part> parts_;
};

Mat4 At(const Vec3& at) {
    return glm::translate(Mat4(1.0f), at);
}

// The line's cars and the stock are drawn in few triangles (the steep view sees them small
// and the window's vertex work is paid on the game's own thread): a tyre of twelve sides,
// and on it a disc for the rim.
std::shared_ptr<Mesh> TyreShape() {
    static const std::shared_ptr<Mesh> mesh = Mesh::Cylinder(car::kWheelRadius, 0.22f, 12);
    return mesh;
}
std::shared_ptr<Mesh> RimShape() {
    static const std::shared_ptr<Mesh> mesh = Mesh::Cylinder(0.2f, 0.235f, 10);
    return mesh;
}
// The car's body and its cabin as lofts of a few sections, along the car's own outline.
std::shared_ptr<Mesh> ShellShape() {
    static const std::shared_ptr<Mesh> mesh = Loft({{-2.1f, 0.74f, 0.32f, 0.84f, 0.05f},
                                                    {-1.7f, 0.84f, 0.30f, 0.90f, 0.05f},
                                                    {0.8f, 0.86f, 0.30f, 0.90f, 0.05f},
                                                    {1.0f, 0.86f, 0.30f, 0.80f, 0.05f},
                                                    {1.6f, 0.84f, 0.30f, 0.78f, 0.05f},
                                                    {2.1f, 0.74f, 0.32f, 0.68f, 0.05f}},
                                                   12);
    return mesh;
}
std::shared_ptr<Mesh> CabinShape() {
    static const std::shared_ptr<Mesh> mesh = Loft({{-1.25f, 0.81f, 0.80f, 0.92f, 0.22f},
                                                    {-0.7f, 0.81f, 0.80f, car::kRoofTop, 0.22f},
                                                    {-0.02f, 0.81f, 0.80f, car::kRoofTop, 0.22f},
                                                    {0.78f, 0.81f, 0.80f, 0.92f, 0.22f}},
                                                   12);
    return mesh;
}

// A wheel with its axle along x, its middle at `at`.
void Wheel(Merge& m, const Mat4& frame, const Vec3& at) {
    const Mat4 placed = glm::rotate(frame * At(at), glm::radians(90.0f), engine::kForward);
    m.Add(Rubber(), *TyreShape(), placed);
    m.Add(BodyInWhite(), *RimShape(), placed);
}

// A car of the line on its skid, facing +z as the station's car does, with the car's panels
// where the car has them, as far as `stage` has them.
void LineCar(Merge& m, const LineDressing::Car& car) {
    const Mat4 frame = At(car.at);
    const auto place = [&](const Vec3& local) { return frame * At(local); };
    // The skid: two runners along the car and the cross bars between them.
    for (float x : {-0.45f, 0.45f})
        m.Box(MachineOrange(), place({x, 0.17f, 0}), {0.12f, 0.08f, 4.3f});
    for (float z : {-1.7f, 0.0f, 1.7f}) {
        m.Box(MachineOrange(), place({0, 0.17f, z}), {1.02f, 0.06f, 0.14f});
    }
    const MaterialPtr body = car.stage == LineStage::kBareShell ? BodyInWhite()
                             : car.stage == LineStage::kPrimed  ? PrimerGrey()
                                                                : LinePaint(car.paint);
    m.Add(body, *ShellShape(), frame);
    m.Box(body, place({0, car::kRoofTop - 0.01f, -0.25f}), {1.5f, 0.04f, 1.0f});
    m.Box(body, place({0, car::kBeltLine + 0.01f, -1.65f}), {1.5f, 0.04f, 0.8f});
    for (float x : {-0.74f, 0.74f}) m.Box(body, place({x, 1.15f, -0.3f}), {0.05f, 0.5f, 0.08f});
    m.Add(LineGlass(), *CabinShape(), frame);
    if (car.stage < LineStage::kPainted) {
        // The engine bay stands open until the bonnet comes.
        m.Box(LineSteel(), place({0, 0.55f, 1.4f}), {0.6f, 0.3f, 0.52f});
        return;
    }
    m.Box(body, glm::rotate(place(car::kBonnetAt), glm::radians(-4.0f), engine::kRight),
          {1.5f, 0.05f, 1.3f});
    for (float outward : {-1.0f, 1.0f}) {
        const Vec3 at = outward < 0 ? car::kLeftDoorAt : car::kRightDoorAt;
        m.AddAll({Rubber(), body, body}, *CarDoorMesh(outward), place(at));
    }
    if (car.stage < LineStage::kGlazed) return;
    for (float z : {-2.12f, 2.12f}) m.Box(Rubber(), place({0, 0.42f, z}), car::kBumperSize);
    if (car.stage < LineStage::kOnWheels) return;
    for (float x : {-0.82f, 0.82f}) {
        for (float z : {-car::kAxleZ, car::kAxleZ}) {
            Wheel(m, frame, {x, car::kWheelRadius, z});
        }
    }
}

// The skid track along z through `x`: two rails with rollers across between them, and a
// yellow lane painted either side.
void Track(Merge& m, float x, float from, float to) {
    const float length = to - from;
    const float mid = 0.5f * (from + to);
    for (float dx : {-0.58f, 0.58f})
        m.Box(LineSteel(), {x + dx, 0.07f, mid}, {0.1f, 0.14f, length});
    for (float z = from + 0.5f; z < to; z += 1.0f) {
        m.Box(LineSteel(), {x, 0.1f, z}, {1.06f, 0.1f, 0.1f});
    }
    for (float dx : {-1.4f, 1.4f})
        m.Box(LaneYellow(), {x + dx, 0.004f, mid}, {0.12f, 0.008f, length});
}

// Tyres on pallets: stacks of three lying flat, the top one on its rim, four stacks a pallet.
void TyreStock(Merge& m, const Vec3& at) {
    constexpr float kTyre = 0.22f;
    for (float pz : {-2.6f, 0.0f, 2.6f}) {
        const Vec3 pallet = at + Vec3(0, 0, pz);
        m.Box(Pallet(), pallet + Vec3(0, 0.07f, 0), {1.44f, 0.14f, 1.44f});
        for (float dx : {-0.35f, 0.35f}) {
            for (float dz : {-0.35f, 0.35f}) {
                for (int i = 0; i < 3; ++i) {
                    const Vec3 c =
                        pallet + Vec3(dx, 0.14f + kTyre * (0.5f + static_cast<float>(i)), dz);
                    m.Add(Rubber(), *TyreShape(), At(c), 0, i == 2);
                }
                m.Add(BodyInWhite(), *RimShape(), At(pallet + Vec3(dx, 0.14f + 2.5f * kTyre, dz)));
            }
        }
    }
}

// Windscreens standing on two A-frame racks, three each side, and the bumpers stacked on a
// parts trolley.
void GlassAndBumperStock(Merge& m, const Vec3& at) {
    for (float rz : {-2.2f, 1.4f}) {
        const Vec3 rack = at + Vec3(0, 0, rz);
        m.Box(Pallet(), rack + Vec3(0, 0.06f, 0), {1.5f, 0.12f, 1.9f});
        m.Box(MachineOrange(), rack + Vec3(0, 0.95f, 0), {0.1f, 0.1f, 1.8f});
        for (float ez : {-0.85f, 0.85f}) {
            for (float side : {-1.0f, 1.0f}) {
                const Mat4 leg = glm::rotate(At(rack + Vec3(side * 0.14f, 0.52f, ez)),
                                             glm::radians(side * 16.0f), engine::kForward);
                m.Box(MachineOrange(), leg, {0.08f, 0.9f, 0.08f});
            }
        }
        // A windscreen in its seal, its long edge along z, its face turned out, leaning in
        // on the frame.
        for (float side : {-1.0f, 1.0f}) {
            for (int i = 0; i < 3; ++i) {
                const float out = 0.2f + 0.07f * static_cast<float>(i);
                const Mat4 placed = glm::rotate(At(rack + Vec3(side * out, 0.45f, 0)),
                                                glm::radians(side * 16.0f), engine::kForward);
                const Vec3 pane{0.02f, kWindscreenPane.z, kWindscreenPane.x};
                m.Box(Rubber(), placed, pane);
                m.Box(LineGlass(), placed * At({side * 0.012f, 0, 0}),
                      pane - Vec3(0.0f, 0.1f, 0.1f));
            }
        }
    }
    // The trolley: a deck on four wheels, a push bar, bumpers across it in two piles.
    const Vec3 cart = at + Vec3(0, 0, 4.6f);
    m.Box(MachineOrange(), cart + Vec3(0, 0.3f, 0), {1.9f, 0.06f, 1.0f});
    m.Box(MachineOrange(), cart + Vec3(-0.95f, 0.65f, 0), {0.05f, 0.7f, 1.0f});
    for (float dx : {-0.8f, 0.8f}) {
        for (float dz : {-0.4f, 0.4f})
            m.Box(Rubber(), cart + Vec3(dx, 0.12f, dz), {0.1f, 0.24f, 0.06f});
    }
    for (float dz : {-0.25f, 0.25f}) {
        for (int i = 0; i < 3; ++i) {
            m.Box(Rubber(), cart + Vec3(0, 0.41f + 0.22f * static_cast<float>(i), dz),
                  car::kBumperSize);
        }
    }
}

// A parts rack: legs and frame round a deck of slats, its top at `size.y`.
void Rack(Merge& m, const Vec3& at, const Vec3& size) {
    const float top = size.y;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 0.0f, 1.0f}) {
            const Vec3 leg{sx * (0.5f * size.x - 0.06f), 0.5f * (top - 0.06f),
                           sz * (0.5f * size.z - 0.06f)};
            m.Box(MachineOrange(), at + leg, {0.1f, top - 0.06f, 0.1f});
        }
        m.Box(MachineOrange(), at + Vec3(sx * 0.5f * (size.x - 0.12f), top - 0.06f, 0),
              {0.12f, 0.12f, size.z});
        m.Box(MachineOrange(), at + Vec3(0, top - 0.06f, sx * 0.5f * (size.z - 0.12f)),
              {size.x, 0.12f, 0.12f});
    }
    // Slats across the deck with gaps between, and a shelf low down.
    for (float z = -0.5f * size.z + 0.25f; z < 0.5f * size.z - 0.1f; z += 0.4f) {
        m.Box(Pallet(), at + Vec3(0, top - 0.03f, z), {size.x - 0.2f, 0.06f, 0.26f});
    }
    m.Box(LineSteel(), at + Vec3(0, 0.14f, 0), {size.x - 0.2f, 0.04f, size.z - 0.2f});
}

}  // namespace

engine::SceneObject& BuildLineDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                       const LineDressing& plan) {
    // On top first: the cars' paint and glass, the tyres, the racks and skids, then the track
    // and the floor's paint.
    Merge m({LinePaint(0), LinePaint(1), LinePaint(2), BodyInWhite(), LineGlass(), Rubber(),
             Pallet(), MachineOrange(), LineSteel(), LaneYellow()});
    for (const LineDressing::Track& t : plan.tracks) Track(m, t.x, t.from, t.to);
    // The station's own car stands on a skid as the others do.
    for (float x : {-0.45f, 0.45f}) {
        if (plan.carSkid)
            m.Box(MachineOrange(), plan.carAt + Vec3(x, 0.17f, 0), {0.12f, 0.08f, 4.3f});
    }
    for (const LineDressing::Car& car : plan.cars) LineCar(m, car);
    if (plan.rackSize != Vec3(0.0f)) Rack(m, plan.rackAt, plan.rackSize);
    switch (plan.stock) {
        case LineDressing::Stock::kTyres:
            TyreStock(m, plan.stockAt);
            break;
        case LineDressing::Stock::kGlassAndBumpers:
            GlassAndBumperStock(m, plan.stockAt);
            break;
        case LineDressing::Stock::kNone:
            break;
    }
    engine::SceneObject& o = rt.CreateObject("LineDressing", &parent);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = m.Build("LineDressing");
    r.SetSharedMaterials(m.Materials());
    r.castShadows = false;
    return o;
}

}  // namespace content::stations
