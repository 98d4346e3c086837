#include "content/CarModel.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/Assets.h"
#include "content/GameplayScreen.h"
#include "content/TargetBeacon.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/WeldingParts.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using Materials = game::CarStateScriptAble::Materials;

// A lamp lens: lit by itself as well as by the hall.
std::shared_ptr<engine::Material> Lens(const char* name, const engine::Vec4& color,
                                       const engine::Vec4& glow) {
    auto m = Surface(name, color, 0.9f);
    m->SetColor(engine::Material::kGlow, glow);
    return m;
}

std::shared_ptr<engine::Material> Seat() {
    static const auto m = Surface("Seat", {0.62f, 0.5f, 0.36f, 1.0f}, 0.2f);
    return m;
}
std::shared_ptr<engine::Material> EngineMetal() {
    static const auto m = Surface("EngineMetal", {0.7f, 0.72f, 0.74f, 1.0f}, 0.6f, 0.8f);
    return m;
}
std::shared_ptr<engine::Material> CamCover() {
    static const auto m = Surface("CamCover", {0.12f, 0.13f, 0.15f, 1.0f}, 0.75f, 0.3f);
    return m;
}
std::shared_ptr<engine::Material> Coolant() {
    static const auto m = Surface("Coolant", {0.95f, 0.82f, 0.25f, 1.0f}, 0.5f);
    return m;
}
std::shared_ptr<engine::Material> Lamp() {
    static const auto m = Lens("Lamp", {1.0f, 0.96f, 0.8f, 1.0f}, {0.9f, 0.85f, 0.65f, 1.0f});
    return m;
}
std::shared_ptr<engine::Material> TailLamp() {
    static const auto m = Lens("TailLamp", {0.8f, 0.05f, 0.05f, 1.0f}, {0.5f, 0.02f, 0.02f, 1.0f});
    return m;
}

// --- mesh generators ------------------------------------------------------------------------

// Boxes merged into one mesh, each in the submesh (material slot) it names.
class BoxMesh {
public:
    void Add(int slot, const Vec3& centre, const Vec3& size) {
        const auto box = engine::Mesh::Box(size);
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (const Vec3& v : box->Vertices()) vertices_.push_back(v + centre);
        for (const Vec3& n : box->Normals()) normals_.push_back(n);
        for (const engine::Vec2& t : box->Uv()) uv_.push_back(t);
        if (static_cast<int>(triangles_.size()) <= slot) triangles_.resize(slot + 1);
        for (std::uint32_t i : box->Triangles()) triangles_[slot].push_back(base + i);
    }

    // Any mesh, turned by `rotation` and moved to `centre`.
    void AddPiece(int slot, const engine::Mesh& piece, const Vec3& centre,
                  const engine::Quat& rotation = engine::Quat(1, 0, 0, 0)) {
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (const Vec3& v : piece.Vertices()) vertices_.push_back(centre + rotation * v);
        for (const Vec3& n : piece.Normals()) normals_.push_back(rotation * n);
        for (const engine::Vec2& t : piece.Uv()) uv_.push_back(t);
        normals_.resize(vertices_.size(), engine::kUp);
        uv_.resize(vertices_.size(), engine::Vec2(0.0f));
        if (static_cast<int>(triangles_.size()) <= slot) triangles_.resize(slot + 1);
        for (std::uint32_t i : piece.Triangles()) triangles_[slot].push_back(base + i);
    }

    std::shared_ptr<engine::Mesh> Make(const char* name) const {
        auto mesh = std::make_shared<engine::Mesh>(name);
        mesh->SetVertices(vertices_);
        mesh->SetNormals(normals_);
        mesh->SetUv(uv_);
        std::vector<std::uint32_t> all;
        std::vector<engine::SubMesh> subs;
        for (const auto& t : triangles_) {
            subs.push_back({all.size(), t.size()});
            all.insert(all.end(), t.begin(), t.end());
        }
        mesh->SetTriangles(std::move(all));
        mesh->SetSubMeshes(std::move(subs));
        return mesh;
    }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<engine::Vec2> uv_;
    std::vector<std::vector<std::uint32_t>> triangles_;
};

}  // namespace

std::shared_ptr<engine::Mesh> Loft(const std::vector<LoftSection>& sections, int around) {
    auto mesh = std::make_shared<engine::Mesh>("Loft");
    if (sections.size() < 2 || around < 4) return mesh;
    std::vector<Vec3> v;
    std::vector<engine::Vec2> uv;
    const auto ring = static_cast<std::uint32_t>(around);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const LoftSection& s = sections[k];
        const float cy = 0.5f * (s.bottom + s.top);
        const float b = 0.5f * (s.top - s.bottom);
        for (int j = 0; j < around; ++j) {
            const float a = 6.2831853f * static_cast<float>(j) / static_cast<float>(around);
            // A squared-off ellipse: flat flanks and a flat roof with rounded corners.
            const float c = std::cos(a);
            const float sn = std::sin(a);
            const float x = std::copysign(std::pow(std::abs(c), 0.4f), c);
            const float y = std::copysign(std::pow(std::abs(sn), 0.4f), sn);
            const float up = 0.5f * (y + 1.0f);
            v.push_back({x * s.halfWidth * (1.0f - s.tumble * up), cy + y * b, s.z});
            uv.push_back({static_cast<float>(k) / static_cast<float>(sections.size() - 1),
                          static_cast<float>(j) / static_cast<float>(around)});
        }
    }
    std::vector<std::uint32_t> t;
    for (std::uint32_t k = 0; k + 1 < sections.size(); ++k) {
        for (std::uint32_t j = 0; j < ring; ++j) {
            const std::uint32_t a = k * ring + j;
            const std::uint32_t b = k * ring + (j + 1) % ring;
            const std::uint32_t c = a + ring;
            const std::uint32_t d = b + ring;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    }
    // End caps, fanned from a centre point.
    for (int end = 0; end < 2; ++end) {
        const std::uint32_t first =
            end == 0 ? 0 : static_cast<std::uint32_t>(sections.size() - 1) * ring;
        const LoftSection& s = end == 0 ? sections.front() : sections.back();
        const auto centre = static_cast<std::uint32_t>(v.size());
        v.push_back({0.0f, 0.5f * (s.bottom + s.top), s.z});
        uv.push_back({0.5f, 0.5f});
        for (std::uint32_t j = 0; j < ring; ++j) {
            const std::uint32_t a = first + j;
            const std::uint32_t b = first + (j + 1) % ring;
            if (end == 0) {
                t.insert(t.end(), {centre, b, a});
            } else {
                t.insert(t.end(), {centre, a, b});
            }
        }
    }
    // Face outwards: a side triangle's normal must point away from the axis.
    const Vec3 p0 = v[t[0]], p1 = v[t[1]], p2 = v[t[2]];
    const Vec3 n = glm::cross(p1 - p0, p2 - p0);
    const Vec3 out = p0 - Vec3(0.0f, 0.5f * (sections[0].bottom + sections[0].top), p0.z);
    if (glm::dot(n, out) < 0.0f) {
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    }
    mesh->SetVertices(std::move(v));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateNormals();
    return mesh;
}

// A flat pane of `size` (thin along y) in submesh 1, its seal round the edge in submesh 0.
std::shared_ptr<engine::Mesh> CarPaneMesh(const Vec3& size) {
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

std::shared_ptr<engine::Material> PrimerGrey() {
    static const auto m = Surface("Primer", {0.62f, 0.64f, 0.66f, 1.0f}, 0.35f);
    return m;
}

std::shared_ptr<engine::Material> PartPrimer() {
    static const auto m = Surface("PartPrimer", {0.58f, 0.62f, 0.68f, 1.0f}, 0.35f);
    return m;
}

std::shared_ptr<game::CarStateScriptAble> CarState(int level) {
    static const auto states = [] {
        std::array<std::shared_ptr<game::CarStateScriptAble>, 7> s;
        for (int i = 0; i < 7; ++i) {
            auto r = std::make_shared<game::CarStateScriptAble>();
            // Before the dip the shell is bare steel; from the fitting station on it is primed,
            // and from the windscreen station on it carries the player's paint.
            r->carMaterials = {i == 0 ? BareSteel() : i <= 2 ? PrimerGrey() : CarPaint()};
            // In the order of a door's slots: the handle (also the hub caps and the front
            // bumper at the windscreen and tyre stations, the badge at the paint booth), the
            // edges' trim, the skin's paint (also the pillars').
            r->doorMaterils = {i <= 2 ? Chrome() : CarPaint(), Trim(),
                               i <= 1 ? PrimerGrey() : CarPaint()};
            r->pickAbleMaterials = {PartPrimer()};
            r->hasChasisWeld = i >= 1;
            r->hasLeftDoor = r->hasRightDoor = r->hasBonat = i >= 2;
            r->hasFrontDumber = r->hasBackBumber = r->hasWindScreen = i >= 4;
            r->hasFronLeftTyre = r->hasFronRightTyre = r->hasBackLeftTyre = r->hasbackRightTyre =
                i >= 5;
            r->hasInterior = r->hasMissilinious = i >= 5;
            r->hasEngine = i >= 5;
            s[static_cast<std::size_t>(i)] = std::move(r);
        }
        return s;
    }();
    return states.at(static_cast<std::size_t>(level < 0 ? 0 : level > 6 ? 6 : level));
}

namespace {

SceneObject& Node(engine::Runtime& rt, const std::string& name, SceneObject* parent,
                  const Vec3& local, const Vec3& euler = Vec3(0.0f)) {
    SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(local);
    o.SetLocalEulerAngles(euler);
    return o;
}

engine::MeshRenderer& Draw(SceneObject& o, std::shared_ptr<engine::Mesh> mesh,
                           Materials materials) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterials(std::move(materials));
    return r;
}

engine::MeshRenderer& BoxPart(engine::Runtime& rt, const std::string& name, SceneObject& parent,
                              const Vec3& at, const Vec3& size,
                              std::shared_ptr<engine::Material> material,
                              const Vec3& euler = Vec3(0.0f)) {
    return Draw(Node(rt, name, &parent, at, euler), engine::Mesh::Box(size), {std::move(material)});
}

// The engine bay's opening in the body's deck, under the bonnet, along the car.
constexpr float kBayBack = 0.9f;
constexpr float kBayFront = 1.95f;

// The arch cut into the body's lower edge over each wheel.
float SillAt(float z) {
    constexpr float kSill = 0.3f;
    constexpr float kArch = 0.44f;
    float bottom = kSill;
    for (float axle : {-car::kAxleZ, car::kAxleZ}) {
        const float dz = z - axle;
        if (std::abs(dz) < kArch) {
            bottom = std::max(bottom, car::kWheelRadius + std::sqrt(kArch * kArch - dz * dz));
        }
    }
    return bottom;
}

std::shared_ptr<engine::Mesh> BodyShellMesh() {
    // Side profile: bonnet line low at the nose, belt line along the doors, boot deck at the
    // back; the plan narrows towards both ends.
    std::vector<LoftSection> s;
    constexpr int kSteps = 28;
    const float half = 0.5f * car::kLength;
    for (int i = 0; i <= kSteps; ++i) {
        const float z = -half + car::kLength * static_cast<float>(i) / kSteps;
        const float t = std::clamp((std::abs(z) - 1.5f) / 0.6f, 0.0f, 1.0f);
        LoftSection sec;
        sec.z = z;
        sec.halfWidth = car::kHalfWidth * (1.0f - 0.12f * t * t);
        sec.bottom = SillAt(z);
        const float nose = z > 0.0f ? 0.12f * t : 0.04f * t;
        sec.top = (z > 0.8f ? 0.8f : car::kBeltLine) - nose;
        sec.tumble = 0.05f;
        s.push_back(sec);
    }
    constexpr int kAround = 24;
    std::shared_ptr<engine::Mesh> shell = Loft(s, kAround);
    // The engine bay is open under the bonnet: the top of the sections between its ends is left
    // out, from a little inside one flank to a little inside the other.
    std::vector<std::uint32_t> kept;
    const std::vector<std::uint32_t>& all = shell->Triangles();
    const std::size_t sides = static_cast<std::size_t>(kSteps) * kAround * 6;
    for (std::size_t i = 0; i < all.size(); i += 3) {
        bool open = false;
        if (i < sides) {
            const std::size_t quad = i / 6;
            const float z = s[quad / kAround].z;
            const std::size_t around = quad % kAround;
            // Around the ring from the right flank (0) over the top: 4 to 8 is the deck.
            open = z >= kBayBack - 1e-3f && z + car::kLength / kSteps <= kBayFront + 1e-3f &&
                   around >= 4 && around < 8;
        }
        if (!open) kept.insert(kept.end(), {all[i], all[i + 1], all[i + 2]});
    }
    shell->SetTriangles(std::move(kept));
    return shell;
}

// A ring about the z axis: `radius` to the middle of its tube, which is `tube` thick.
std::shared_ptr<engine::Mesh> RingMesh(float radius, float tube, int around, int sides) {
    auto mesh = std::make_shared<engine::Mesh>("Ring");
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    for (int i = 0; i < around; ++i) {
        const float u = 6.2831853f * static_cast<float>(i) / static_cast<float>(around);
        const Vec3 out(std::cos(u), std::sin(u), 0.0f);
        for (int j = 0; j < sides; ++j) {
            const float w = 6.2831853f * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 normal = out * std::cos(w) + Vec3(0, 0, std::sin(w));
            v.push_back(out * radius + normal * (0.5f * tube));
            n.push_back(normal);
        }
    }
    std::vector<std::uint32_t> t;
    const auto ring = static_cast<std::uint32_t>(sides);
    const auto count = static_cast<std::uint32_t>(around);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t j = 0; j < ring; ++j) {
            const std::uint32_t a = i * ring + j;
            const std::uint32_t b = i * ring + (j + 1) % ring;
            const std::uint32_t c = ((i + 1) % count) * ring + j;
            const std::uint32_t d = ((i + 1) % count) * ring + (j + 1) % ring;
            t.insert(t.end(), {a, b, c, b, d, c});
        }
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

std::shared_ptr<engine::Mesh> CabinMesh() {
    // The greenhouse: raked windscreen and rear window, the roof between them.
    std::vector<LoftSection> s;
    const float front = 0.78f, back = -1.25f;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        const float z = back + (front - back) * static_cast<float>(i) / kSteps;
        const float rear = std::clamp((z - back) / 0.55f, 0.0f, 1.0f);
        const float fore = std::clamp((front - z) / 0.8f, 0.0f, 1.0f);
        const float rise = std::min(rear, fore);
        LoftSection sec;
        sec.z = z;
        sec.halfWidth = car::kHalfWidth - 0.05f;
        sec.bottom = car::kBeltLine - 0.1f;
        sec.top = car::kBeltLine + 0.02f + (car::kRoofTop - 0.02f - car::kBeltLine) * rise;
        sec.tumble = 0.22f;
        s.push_back(sec);
    }
    return Loft(s, 24);
}

}  // namespace

// Slots: 0 the handle, 1 the edges and inner face, 2 the outer skin (the slots of the car
// state's door materials).
std::shared_ptr<engine::Mesh> CarDoorMesh(float outward) {
    BoxMesh m;
    m.Add(0, {0.035f * outward, 0.12f, -0.3f}, {0.03f, 0.04f, 0.16f});  // handle
    m.Add(1, {0, 0, 0}, {0.05f, 0.55f, 1.05f});                         // edges and inner face
    m.Add(2, {0.028f * outward, 0, 0}, {0.01f, 0.53f, 1.03f});          // outer skin
    return m.Make("Door");
}

// A wheel's rim in three slots: 0 the hub cap (in the car's paint), 1 the rim itself, 2 the
// wheel nuts. A station that gives the body's paint to the first slot of every panel paints
// only the hub cap.
std::shared_ptr<engine::Mesh> CarRimMesh() {
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> all;
    std::vector<engine::SubMesh> subs;
    auto add = [&](const std::shared_ptr<engine::Mesh>& piece, const Vec3& at) {
        const auto base = static_cast<std::uint32_t>(v.size());
        for (const Vec3& p : piece->Vertices()) v.push_back(p + at);
        for (const Vec3& q : piece->Normals()) n.push_back(q);
        for (const engine::Vec2& t : piece->Uv()) uv.push_back(t);
        const std::size_t first = all.size();
        for (std::uint32_t i : piece->Triangles()) all.push_back(base + i);
        subs.push_back({first, all.size() - first});
    };
    add(engine::Mesh::Cylinder(0.07f, 0.25f, 14), Vec3(0.0f));
    add(engine::Mesh::Cylinder(0.2f, 0.235f, 20), Vec3(0.0f));
    // The nuts: four small boxes round the hub, one submesh.
    BoxMesh nuts;
    for (int k = 0; k < 4; ++k) {
        const float a = 1.5707963f * static_cast<float>(k);
        nuts.Add(0, {0.11f * std::cos(a), 0.0f, 0.11f * std::sin(a)}, {0.035f, 0.245f, 0.035f});
    }
    add(nuts.Make("Nuts"), Vec3(0.0f));
    auto mesh = std::make_shared<engine::Mesh>("Rim");
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(all));
    mesh->SetSubMeshes(std::move(subs));
    return mesh;
}

namespace {

// A part slot: a box trigger where its part arrives, the name label on a screen panel, the
// marker, and the part as it looks fitted (`fitted`, hidden until then). Starts inactive.
game::CarParts& Slot(engine::Runtime& rt, SceneObject& group, const char* name, const char* label,
                     const Vec3& at, const Vec3& volume, SceneObject& fitted) {
    SceneObject& o = Node(rt, name, &group, at);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(volume);
    box.SetTrigger(true);
    auto& slot = o.AddComponent<game::CarParts>();
    slot.partName = name;
    auto& panel = AddControl<engine::PanelGroup>(rt, o, "LabelPanel", {0.5f, 1.0f},
                                                 {0, -kBannerStrip - 150}, {260, 36});
    auto& text = AddControl<engine::TextLabel>(rt, panel.Owner(), "Label", {0.5f, 1.0f},
                                               {0, -kBannerStrip - 100}, {250, 30});
    text.text = label;
    slot.partNameText = &text;
    SceneObject& marker = BuildMarker(rt, o, "Marker", {0.3f, 1.0f, 0.4f, 1.0f}).Owner();
    // Straight above the slot: the lifter's steep view from behind the car keeps an arrow
    // there over the car, clear of its sticks in the bottom corners.
    BuildTargetBeacon(rt, marker, kSlotBeacon,
                      {.arrow = {0.0f, 1.1f, 0.0f}, .halo = Vec3(0.3f), .length = 1.0f});
    slot.partIndicatorParticles = &marker;
    slot.originalPart = &fitted;
    slot.weldingPoints = &rt.CreateObject("WeldPoints", &o);
    fitted.SetActive(false);
    o.SetActive(false);
    return slot;
}

}  // namespace

engine::ParticleEmitter& BuildMarker(engine::Runtime& rt, SceneObject& parent, const char* name,
                                     const engine::Vec4& color, float rate) {
    auto& e = Node(rt, name, &parent, Vec3(0.0f), {-90.0f, 0.0f, 0.0f})
                  .AddComponent<engine::ParticleEmitter>();
    e.startColor = color;
    e.startSpeed = 0.6f;
    e.startLifetime = 0.8f;
    e.emissionRate = rate;
    e.maxParticles = 16;
    return e;
}

std::shared_ptr<engine::Mesh> CarTyreMesh() {
    return engine::Mesh::Cylinder(car::kWheelRadius, 0.22f, 28);
}

CarLook BuildCarLook(engine::Runtime& rt, SceneObject& root) {
    CarLook look;
    // --- body panels, in carMeshparts order ---
    SceneObject& panels = rt.CreateObject("Body", &root);
    auto& shell = Draw(Node(rt, "Shell", &panels, Vec3(0.0f)), BodyShellMesh(), {BareSteel()});
    auto& roof = BoxPart(rt, "Roof", panels, {0, car::kRoofTop - 0.01f, -0.25f},
                         {1.5f, 0.04f, 1.0f}, BareSteel());
    auto& boot = BoxPart(rt, "BootLid", panels, {0, car::kBeltLine + 0.01f, -1.65f},
                         {1.5f, 0.04f, 0.8f}, BareSteel());
    SceneObject& bonnet = Node(rt, "Bonnet", &panels, car::kBonnetAt, {-4.0f, 0, 0});
    auto& bonnetR = Draw(bonnet, engine::Mesh::Box({1.5f, 0.05f, 1.3f}), {BareSteel()});
    auto& badge =
        BoxPart(rt, "Badge", bonnet, {0, 0.03f, 0.55f}, {0.18f, 0.02f, 0.1f}, Chrome());
    SceneObject& frontBumper = Node(rt, "FrontBumper", &panels, {0, 0.42f, 2.12f});
    auto& frontBumperR = Draw(frontBumper, engine::Mesh::Box(car::kBumperSize), {Trim()});
    SceneObject& backBumper = Node(rt, "BackBumper", &panels, {0, 0.42f, -2.12f});
    auto& backBumperR = Draw(backBumper, engine::Mesh::Box(car::kBumperSize), {Trim()});

    struct WheelPlace {
        const char* name;
        float x, z;
    };
    const WheelPlace wheelPlaces[4] = {{"WheelFL", -0.82f, car::kAxleZ},
                                       {"WheelBL", -0.82f, -car::kAxleZ},
                                       {"WheelFR", 0.82f, car::kAxleZ},
                                       {"WheelBR", 0.82f, -car::kAxleZ}};
    engine::MeshRenderer* rims[4];
    for (int i = 0; i < 4; ++i) {
        const WheelPlace& w = wheelPlaces[i];
        SceneObject& wheel = BuildCarWheel(rt, panels, w.name, {w.x, car::kWheelRadius, w.z});
        rims[i] = wheel.Child(0).GetComponent<engine::MeshRenderer>();
        look.wheels[static_cast<std::size_t>(i)] = &wheel;
    }
    engine::MeshRenderer& leftDoorR = BuildCarDoor(rt, panels, "LeftDoor", car::kLeftDoorAt, -1.0f);
    engine::MeshRenderer& rightDoorR =
        BuildCarDoor(rt, panels, "RightDoor", car::kRightDoorAt, 1.0f);
    BoxMesh pillars;
    for (float x : {-0.74f, 0.74f}) {
        pillars.Add(0, {x, 1.15f, -0.3f}, {0.05f, 0.5f, 0.08f});  // B pillars
    }
    auto& pillarsR =
        Draw(Node(rt, "Pillars", &panels, Vec3(0.0f)), pillars.Make("Pillars"), {BareSteel()});
    look.panels = {&shell,       &roof,       &boot,    &bonnetR, &frontBumperR,
                   &backBumperR, rims[0],     rims[1],  rims[2],  rims[3],
                   &leftDoorR,   &rightDoorR, &pillarsR};

    // Glass, its own transparent mesh; the windscreen is the windscreen slot's part.
    Draw(Node(rt, "Glass", &root, Vec3(0.0f)), CabinMesh(), {Glass()});
    // Its seal in the car's paint (the loose windscreen's seal takes it at its station).
    SceneObject& windscreen = Node(rt, "Windscreen", &panels, {0, 1.13f, 0.45f}, {35.0f, 0, 0});
    Draw(windscreen, CarPaneMesh(kWindscreenPane), {CarPaint(), Glass()});
    auto& underbody = BoxPart(rt, "Underbody", root, {0, 0.32f, 0}, {1.6f, 0.06f, 4.0f}, Trim());
    // Lamps, grille and mirrors: they make the front and the back read from any side.
    SceneObject& details = rt.CreateObject("Details", &root);
    for (float x : {-0.55f, 0.55f}) {
        BoxPart(rt, "HeadLamp", details, {x, 0.62f, 2.07f}, {0.36f, 0.12f, 0.06f}, Lamp());
        BoxPart(rt, "TailLamp", details, {x, 0.74f, -2.08f}, {0.34f, 0.1f, 0.05f}, TailLamp());
        BoxPart(rt, "Mirror", details, {std::copysign(0.92f, x), 0.98f, 0.62f},
                {0.1f, 0.08f, 0.14f}, Trim());
    }
    BoxPart(rt, "Grille", details, {0, 0.55f, 2.09f}, {0.6f, 0.16f, 0.04f}, Trim());

    // --- inside and under the bonnet ---
    // The engine in its bay: the block with its dark cam cover, the air filter on top, the
    // manifold down its side, the radiator ahead of it, the battery and the coolant tank.
    SceneObject& engineBlock = Node(rt, "Engine", &root, {0, 0.55f, 1.4f});
    {
        BoxMesh m;
        m.Add(0, {0, -0.02f, 0}, {0.6f, 0.3f, 0.52f});            // block
        m.Add(0, {0, -0.02f, 0.29f}, {0.36f, 0.22f, 0.06f});      // timing cover
        m.Add(1, {0, 0.165f, -0.02f}, {0.46f, 0.07f, 0.44f});     // cam cover
        m.Add(2, {-0.35f, 0.04f, 0}, {0.1f, 0.14f, 0.46f});       // manifold
        m.Add(2, {0, -0.03f, 0.52f}, {1.1f, 0.32f, 0.06f});       // radiator
        m.Add(2, {0.48f, 0.0f, -0.3f}, {0.24f, 0.2f, 0.18f});     // battery
        m.Add(1, {0.42f, 0.115f, -0.3f}, {0.05f, 0.03f, 0.05f});  // its terminal
        m.Add(3, {-0.46f, 0.04f, 0.3f}, {0.13f, 0.16f, 0.12f});   // coolant tank
        const auto filter = engine::Mesh::Cylinder(0.15f, 0.07f, 18);
        m.AddPiece(4, *filter, {0.05f, 0.235f, -0.02f});
        const auto pulley = engine::Mesh::Cylinder(0.09f, 0.04f, 14);
        m.AddPiece(4, *pulley, {0.0f, -0.08f, 0.33f}, glm::angleAxis(1.5707963f, engine::kRight));
        Draw(engineBlock, m.Make("Engine"),
             {EngineMetal(), CamCover(), Trim(), Coolant(), Chrome()});
    }
    // Seats (two in front, a bench behind) and, with the fittings, the dashboard, the steering
    // wheel on the left and the gear lever: what shows through the glass.
    SceneObject& interior = rt.CreateObject("Interior", &root);
    {
        BoxMesh m;
        for (float x : {-0.38f, 0.38f}) {
            m.Add(0, {x, 0.5f, -0.12f}, {0.46f, 0.14f, 0.48f});  // cushion
            m.Add(0, {x, 0.84f, -0.4f}, {0.46f, 0.58f, 0.12f});  // back
            m.Add(0, {x, 1.2f, -0.41f}, {0.26f, 0.15f, 0.09f});  // headrest
        }
        m.Add(0, {0, 0.5f, -0.92f}, {1.3f, 0.14f, 0.42f});  // rear bench
        m.Add(0, {0, 0.8f, -1.14f}, {1.3f, 0.48f, 0.12f});
        m.Add(1, {0, 0.45f, -0.5f}, {1.5f, 0.04f, 1.7f});  // carpet
        Draw(Node(rt, "Seats", &interior, Vec3(0.0f)), m.Make("Seats"), {Seat(), Trim()});
    }
    SceneObject& fittings = rt.CreateObject("Fittings", &root);
    {
        BoxMesh m;
        m.Add(0, {0, 0.85f, 0.55f}, {1.5f, 0.18f, 0.25f});        // dashboard
        m.Add(0, {0, 0.62f, 0.28f}, {0.2f, 0.2f, 0.36f});         // console
        m.Add(0, {-0.38f, 0.93f, 0.41f}, {0.05f, 0.05f, 0.2f});   // steering column
        m.Add(1, {0, 0.77f, 0.2f}, {0.03f, 0.12f, 0.03f});        // gear lever
        m.Add(2, {-0.38f, 0.96f, 0.42f}, {0.36f, 0.05f, 0.02f});  // dials, lit
        const engine::Quat facing = glm::angleAxis(-0.45f, engine::kRight);
        const auto rim = RingMesh(0.17f, 0.035f, 20, 6);
        m.AddPiece(1, *rim, {-0.38f, 0.98f, 0.3f}, facing);
        m.Add(1, {-0.38f, 0.98f, 0.3f}, {0.3f, 0.03f, 0.02f});  // spoke
        Draw(Node(rt, "Dashboard", &fittings, Vec3(0.0f)), m.Make("Dashboard"),
             {Trim(), Rubber(), Lamp()});
    }

    // What sits inside the body's own shadow (lamps, mirrors, grille, badge, underbody, engine
    // and the interior) casts none of its own: the key light's map is spared their draws.
    for (SceneObject* inner : {&details, &engineBlock, &interior, &fittings}) {
        for (engine::MeshRenderer* r : inner->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            r->castShadows = false;
        }
    }
    badge.castShadows = false;
    underbody.castShadows = false;
    look.leftDoor = &leftDoorR.Owner();
    look.rightDoor = &rightDoorR.Owner();
    look.bonnet = &bonnet;
    look.frontBumper = &frontBumper;
    look.backBumper = &backBumper;
    look.windscreen = &windscreen;
    look.engine = &engineBlock;
    look.interior = &interior;
    look.fittings = &fittings;
    return look;
}

SceneObject& BuildCarWheel(engine::Runtime& rt, SceneObject& parent, const char* name,
                           const Vec3& local) {
    SceneObject& wheel = Node(rt, name, &parent, local, {0, 0, 90});
    Draw(wheel, CarTyreMesh(), {Rubber()});
    Draw(Node(rt, "Rim", &wheel, Vec3(0.0f)), CarRimMesh(), {CarPaint(), Chrome(), Chrome()});
    return wheel;
}

engine::MeshRenderer& BuildCarDoor(engine::Runtime& rt, SceneObject& parent, const char* name,
                                   const Vec3& local, float outward) {
    return Draw(Node(rt, name, &parent, local), CarDoorMesh(outward),
                {Chrome(), Trim(), PrimerGrey()});
}

CarModel BuildCar(engine::Runtime& rt, const char* name, const Vec3& position) {
    CarModel m;
    SceneObject& root = rt.CreateObject(name);
    root.SetPosition(position);
    m.object = &root;
    auto& body = root.AddComponent<engine::RigidBody>();
    // Kinematic while it stands; the lifter's hook sets it free to hang, well damped so that it
    // swings a little and settles.
    body.SetKinematic(true);
    body.SetMass(2.0f);
    body.SetLinearDamping(0.9f);
    body.SetAngularDamping(0.95f);
    const Vec3 hull{2.0f * car::kHalfWidth, car::kRoofTop - 0.3f, car::kLength};
    auto hullMesh = engine::Mesh::Box(hull);
    SceneObject& hullObject = Node(rt, "Hull", &root, {0, 0.3f + 0.5f * hull.y, 0});
    hullObject.AddComponent<engine::MeshCollider>().SetMesh(hullMesh);

    SceneObject& hook = Node(rt, "HookPoint", &root, {0, car::kRoofTop + 0.05f, -0.25f});
    hook.SetTag("Body");
    auto& hookBox = hook.AddComponent<engine::BoxCollider>();
    hookBox.SetSize({0.8f, 0.1f, 1.0f});
    m.hookPoint = &hook;

    m.controller = &root.AddComponent<game::CarPartsController>();
    game::CarPartsController& controller = *m.controller;
    controller.partsEventName = "CarPartFitted";
    game::CarOriginalParts& parts = controller.carParts;

    const CarLook look = BuildCarLook(rt, root);
    parts.carMeshparts.assign(look.panels.begin(), look.panels.end());
    // The engine and the interior wait for the levels that show them.
    look.engine->SetActive(false);
    parts.engine = look.engine;
    look.interior->SetActive(false);
    parts.interior = look.interior;
    look.fittings->SetActive(false);
    parts.mislinious = look.fittings;
    SceneObject* const* wheels = look.wheels.data();
    SceneObject& leftDoor = *look.leftDoor;
    SceneObject& rightDoor = *look.rightDoor;
    SceneObject& bonnet = *look.bonnet;
    SceneObject& frontBumper = *look.frontBumper;
    SceneObject& backBumper = *look.backBumper;
    SceneObject& windscreen = *look.windscreen;

    // --- part slots, all closed until a level opens them ---
    SceneObject& slots = rt.CreateObject("Slots", &root);
    parts.leftDoor = &Slot(rt, slots, "LeftDoor", "Left Door",
                           car::kLeftDoorAt + Vec3(-0.35f, 0, 0), {0.6f, 0.8f, 1.3f}, leftDoor);
    parts.rightDoor = &Slot(rt, slots, "RightDoor", "Right Door",
                            car::kRightDoorAt + Vec3(0.35f, 0, 0), {0.6f, 0.8f, 1.3f}, rightDoor);
    parts.bonat = &Slot(rt, slots, "Bonnet", "Bonnet", car::kBonnetAt + Vec3(0, 0.35f, 0),
                        {1.4f, 0.6f, 1.2f}, bonnet);
    parts.frontBumber = &Slot(rt, slots, "FrontBumper", "Front Bumper", {0, 0.42f, 2.4f},
                              {1.6f, 0.5f, 0.6f}, frontBumper);
    parts.backBumber = &Slot(rt, slots, "BackBumper", "Back Bumper", {0, 0.42f, -2.4f},
                             {1.6f, 0.5f, 0.6f}, backBumper);
    parts.windScreen = &Slot(rt, slots, "Windscreen", "Windscreen", {0, 1.35f, 0.5f},
                             {1.4f, 0.7f, 0.8f}, windscreen);
    game::CarParts* tyreSlots[4];
    const char* tyreNames[4] = {"FrontLeftTyre", "BackLeftTyre", "FrontRightTyre", "BackRightTyre"};
    const char* tyreLabels[4] = {"Front Left Tyre", "Back Left Tyre", "Front Right Tyre",
                                 "Back Right Tyre"};
    for (int i = 0; i < 4; ++i) {
        const Vec3 out{wheels[i]->LocalPosition().x < 0 ? -0.25f : 0.25f, 0, 0};
        tyreSlots[i] = &Slot(rt, slots, tyreNames[i], tyreLabels[i],
                             wheels[i]->LocalPosition() + out, {0.6f, 0.8f, 0.8f}, *wheels[i]);
    }
    parts.frontleftTyre = tyreSlots[0];
    parts.backlefttyre = tyreSlots[1];
    parts.frontRightTyre = tyreSlots[2];
    parts.backRightTyre = tyreSlots[3];

    // --- chassis weld points, shown one at a time ---
    SceneObject& group = rt.CreateObject("WeldPoints", &root);
    parts.chasisWeldingParts = &group;
    for (int i = 0; i < car::kWeldPointCount; ++i) {
        const std::string n = std::to_string(i + 1);
        SceneObject& point = Node(rt, "WeldPoint" + n, &group,
                                  {-car::kHalfWidth, 0.6f, 0.9f * static_cast<float>(i - 1)});
        point.SetTag("WeldingCollider");
        auto& volume = point.AddComponent<engine::BoxCollider>();
        volume.SetSize({0.3f, 0.3f, 0.3f});
        volume.SetTrigger(true);
        auto& weld = point.AddComponent<game::WeldingParts>();
        weld.partName = "ChassisWeld" + n;
        weld.weldingTime = car::kWeldSeconds;
        SceneObject& marker = BuildMarker(rt, point, "Marker", {0.2f, 0.9f, 1.0f, 1.0f}).Owner();
        // The spot itself glows where the torch must go, the sparks rise from it.
        auto& spot = rt.CreateObject("Spot", &marker).AddComponent<engine::MeshRenderer>();
        spot.mesh = engine::Mesh::Sphere(0.09f, 14, 8);
        spot.SetSharedMaterial(WeldSpot());
        // Out from the flank and above it, the arrow points in at the spot.
        BuildTargetBeacon(rt, marker, kWeldBeacon,
                          {.arrow = {-0.35f, 0.8f, 0.0f}, .halo = Vec3(0.28f), .length = 0.9f});
        weld.partIndicatorParticles = &marker;
        weld.lookPoint = &Node(rt, "LookPoint", &point, {-1.5f, 4.0f, -1.5f});
        auto& panel = AddControl<engine::PanelGroup>(rt, point, "TimerPanel", {0.5f, 1.0f},
                                                     {0, -kBannerStrip - 110}, {320, 40});
        auto& timer = AddControl<engine::Slider>(rt, panel.Owner(), "Timer", {0.5f, 1.0f},
                                                 {0, -kBannerStrip - 100}, {300, 24});
        timer.interactable = false;
        timer.SetMax(car::kWeldSeconds);
        timer.SetValue(car::kWeldSeconds);
        timer.Owner().SetActive(false);
        panel.Owner().SetActive(false);
        weld.weldingTimeSlider = &timer;
        point.SetActive(false);
        controller.carChasisWeldingparts.emplace_back(&weld);
    }
    return m;
}

}  // namespace content
