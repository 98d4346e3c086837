/*
 * Builds a pulsing marker, a halo with an arrow pointing at it, and animates it from the runtime's
 * clock. BuildTargetBeacon makes the objects and materials and fills in a TargetBeacon on the
 * arrow. From then on OnEnable restarts the pulse, and Apply turns it into glow, bob and halo size
 * on each update. The order of children is a contract: the halo is created first and the arrow
 * last, and both Apply and FindTargetBeacon find them by that position.
 */
#include "content/TargetBeacon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

constexpr float kTwoPi = 6.2831853f;

// An arrow turned about y: its tip at the origin, pointing down, its shaft up to `length`.
// Each stretch of the outline has its own rings, so the head's rim stays a crisp edge.
std::shared_ptr<engine::Mesh> ArrowMesh(float length) {
    // A length of 0.8 gives a head 0.36 high with radius 0.24 and a shaft of radius 0.088. The
    // four stretches have two rings of 14 points each, 112 vertices in all.
    constexpr int kAround = 14;
    const float head = 0.45f * length;
    const float headRadius = 0.3f * length;
    const float shaftRadius = 0.11f * length;
    const engine::Vec2 outline[] = {{0.0f, 0.0f},
                                    {headRadius, head},
                                    {shaftRadius, head},
                                    {shaftRadius, length},
                                    {0.0f, length}};
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    for (std::size_t s = 0; s + 1 < std::size(outline); ++s) {
        const auto first = static_cast<std::uint32_t>(v.size());
        for (const engine::Vec2& p : {outline[s], outline[s + 1]}) {
            for (int j = 0; j < kAround; ++j) {
                const float a = kTwoPi * static_cast<float>(j) / kAround;
                v.push_back({p.x * std::cos(a), p.y, p.x * std::sin(a)});
            }
        }
        for (std::uint32_t j = 0; j < kAround; ++j) {
            const std::uint32_t a = first + j;
            // The remainder closes the ring: after point 13 comes point 0 of the same ring, not
            // the first point of the next.
            const std::uint32_t b = first + (j + 1) % kAround;
            const std::uint32_t c = a + kAround;
            const std::uint32_t d = b + kAround;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>("TargetArrow");
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateNormals();
    return mesh;
}

std::shared_ptr<engine::Material> Lit(const char* name, const Vec4& color, const Vec4& glow) {
    auto m = std::make_shared<engine::Material>(name);
    m->SetColor(color);
    m->SetColor(engine::Material::kGlow, glow);
    m->SetFloat(engine::Material::kGloss, 0.6f);
    m->SetFloat(engine::Material::kMetal, 0.0f);
    return m;
}

// The turn that takes the direction `from` onto `to` (both of length 1).
engine::Quat Turn(const Vec3& from, const Vec3& to) {
    // Rounding can take the dot product of two unit vectors just past 1, where acos gives no
    // number.
    const float cosine = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const Vec3 axis = glm::cross(from, to);
    // Parallel directions have no cross product to normalize. For opposite ones a half turn about
    // x is right as long as `from` is at right angles to x, as the straight down passed below is.
    if (glm::length(axis) < 1e-5f) {
        return cosine > 0.0f ? engine::Quat(1.0f, 0.0f, 0.0f, 0.0f)
                             : engine::AngleAxis(180.0f, Vec3(1.0f, 0.0f, 0.0f));
    }
    return engine::AngleAxis(glm::degrees(std::acos(cosine)), glm::normalize(axis));
}

engine::MeshRenderer& Drawn(SceneObject& o, std::shared_ptr<engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> material) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(std::move(material));
    // It moves every frame: in the light's map it would have the map drawn again each time.
    r.castShadows = false;
    return r;
}

}  // namespace

float TargetBeacon::Pulse() const {
    // The remainder is taken in double before the cast, so the pulse stays smooth late in a long
    // run. At 1.5 s it is 0.3 s, phase 0.25, and the result is 0.5.
    const double since = std::max(0.0, GetRuntime().TimeSinceStart() - shownAt_);
    const double phase = std::fmod(since, double{kPeriod}) / kPeriod;
    return 0.5f + 0.5f * std::cos(kTwoPi * static_cast<float>(phase));
}

void TargetBeacon::OnEnable() {
    shownAt_ = GetRuntime().TimeSinceStart();
    // Applied at once, so the beacon does not show the brightness and place it was hidden with.
    Apply();
}

void TargetBeacon::Apply() {
    if (const game::CarPartsController* car = setDown.Get(); car != nullptr && car->isGameOver) {
        // Hides the parent, which takes halo and arrow together. Apply never shows it again.
        if (SceneObject* beacon = Owner().Parent()) beacon->SetActive(false);
        return;
    }
    const float pulse = Pulse();
    // The glow falls to 0.35 of its full colour at the bottom of the pulse, never to black; alpha
    // is left alone.
    const Vec4 now{Vec3(glow) * (0.35f + 0.65f * pulse), glow.a};
    for (const auto& m : glowing) m->SetColor(engine::Material::kGlow, now);
    // Bob along the arrow's own axis, towards the target at the top of the pulse.
    SceneObject& arrow = Owner();
    // Worked out from `rest` each time, so the bob cannot drift. With `rest` at height 1 and the
    // arrow pointing down, it moves between 0.88 and 1.12.
    arrow.SetLocalPosition(rest - arrow.LocalRotation() * Vec3(0.0f, kBob * (2.0f * pulse - 1.0f), 0.0f));
    SceneObject* beacon = arrow.Parent();
    // Without a halo, child 0 would be the arrow itself.
    if (halo.x > 0.0f && beacon != nullptr && beacon->ChildCount() > 1) {
        beacon->Child(0).SetLocalScale(halo * (0.85f + 0.3f * pulse));
    }
}

TargetBeacon& BuildTargetBeacon(engine::Runtime& rt, SceneObject& parent, const Vec4& color,
                                const BeaconPlace& place) {
    SceneObject& beacon = rt.CreateObject("Beacon", &parent);
    // Cancels the parent's own rotation as it is now; if the parent turns later, the beacon turns
    // with it.
    const engine::Quat undo = glm::inverse(parent.LocalRotation());
    beacon.SetLocalPosition(undo * place.at);
    beacon.SetLocalRotation(undo);
    const Vec4 glow{Vec3(color), 1.0f};
    std::vector<std::shared_ptr<engine::Material>> glowing;
    if (place.halo.x > 0.0f) {
        SceneObject& halo = rt.CreateObject("Halo", &beacon);
        halo.SetLocalScale(place.halo);
        auto material = Lit("TargetHalo", {Vec3(color), 0.45f}, glow);
        Drawn(halo, engine::Mesh::Sphere(1.0f, 18, 10), material);
        // The renderer and this list share one material, which is how a colour set in Apply
        // reaches the picture.
        glowing.push_back(std::move(material));
    }
    SceneObject& arrow = rt.CreateObject("Arrow", &beacon);
    arrow.SetLocalPosition(place.arrow);
    // The arrow's tip points from its place at the target.
    const Vec3 towards = -place.arrow;
    // An arrow placed on the target itself has no direction to normalize and keeps pointing down.
    if (glm::length(towards) > 1e-4f) {
        arrow.SetLocalRotation(Turn(Vec3(0.0f, -1.0f, 0.0f), glm::normalize(towards)));
    }
    auto material = Lit("TargetArrow", {Vec3(color), 1.0f}, glow);
    Drawn(arrow, ArrowMesh(place.length), material);
    glowing.push_back(std::move(material));
    // `setDown` stays empty here; a caller that wants the beacon to go with a car sets it on the
    // result.
    auto& b = arrow.AddComponent<TargetBeacon>();
    b.glowing = std::move(glowing);
    b.glow = glow;
    b.rest = place.arrow;
    b.halo = place.halo;
    return b;
}

// Searches depth first in child order and stops at the first "Beacon" that has children, taking
// its last child as the arrow. `target` itself is not checked.
TargetBeacon* FindTargetBeacon(SceneObject& target) {
    for (std::size_t i = 0; i < target.ChildCount(); ++i) {
        SceneObject& child = target.Child(i);
        if (child.Name() == "Beacon" && child.ChildCount() > 0) {
            return child.Child(child.ChildCount() - 1).GetComponent<TargetBeacon>();
        }
        if (TargetBeacon* below = FindTargetBeacon(child)) return below;
    }
    return nullptr;
}

}  // namespace content
