#include "content/Hall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "content/Assets.h"
#include "content/CarModel.h"
#include "content/stations/Station.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content {
namespace {

using engine::Mat4;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// The hall's surfaces, one material slot each.
enum Slot : std::size_t {
    kFloor,        // concrete, just under the scenes' own floors where they have one
    kFloorPaint,   // the yellow of the lanes and stripes
    kFloorDark,    // the black of the stripes
    kWallPanel,    // the lower and upper wall cladding
    kWindow,       // window bands and skylights: daylight coming in
    kSteel,        // trusses, columns, mullions, conveyor frame
    kRoofPanel,    // the roof's underside
    kLampHousing,  // the lamps' shades
    kLampGlow,     // the lamps' lit undersides
    kSignBoard,    // the boards over the stations
    kSignText,     // their letters
    kBelt,         // the conveyor's belt and the cars' tyres
    kBodyPrimer,   // a car on the line before paint
    kBodyPaint,    // a painted car on the line
    kBodyBlue,     // another painted car
    kGlass,        // the cars' windows
    kGrass,        // the test track's field
    kKerbRed,      // kerbs and barriers
    kKerbWhite,
    kBodyWhite,    // more finished cars, parked by the track
    kBodyYellow,
    kBodySilver,
    kDoor,         // the roller door's slats
    kArm,          // the robot arms' orange
    kSlotCount,
};

std::shared_ptr<engine::Material> Glowing(const char* name, const Vec4& color, const Vec4& glow) {
    auto m = Surface(name, color, 0.2f);
    m->SetColor(engine::Material::kGlow, glow);
    return m;
}

std::vector<engine::AssetRef<engine::Material>> HallMaterials() {
    static const std::vector<engine::AssetRef<engine::Material>> materials = {
        FloorConcrete(),
        Surface("hall lane yellow", Vec4(0.92f, 0.72f, 0.08f, 1.0f), 0.3f),
        Surface("hall stripe black", Vec4(0.08f, 0.08f, 0.08f, 1.0f), 0.3f),
        Surface("hall wall", Vec4(0.58f, 0.64f, 0.68f, 1.0f), 0.25f, 0.2f),
        Glowing("hall window", Vec4(0.62f, 0.74f, 0.86f, 1.0f), Vec4(0.55f, 0.68f, 0.82f, 1.0f)),
        Surface("hall steel", Vec4(0.36f, 0.40f, 0.46f, 1.0f), 0.45f, 0.7f),
        Surface("hall roof", Vec4(0.50f, 0.52f, 0.54f, 1.0f), 0.1f),
        Surface("hall lamp shade", Vec4(0.20f, 0.22f, 0.24f, 1.0f), 0.5f, 0.6f),
        Glowing("hall lamp", Vec4(1.0f, 0.96f, 0.85f, 1.0f), Vec4(1.0f, 0.95f, 0.80f, 1.0f)),
        Surface("hall sign", Vec4(0.06f, 0.22f, 0.45f, 1.0f), 0.3f),
        Glowing("hall sign letters", Vec4(1.0f, 1.0f, 1.0f, 1.0f), Vec4(0.9f, 0.9f, 0.86f, 1.0f)),
        Surface("hall belt", Vec4(0.10f, 0.10f, 0.11f, 1.0f), 0.2f),
        Surface("line primer", Vec4(0.55f, 0.56f, 0.55f, 1.0f), 0.3f, 0.3f),
        Surface("line paint red", Vec4(0.78f, 0.08f, 0.08f, 1.0f), 0.7f),
        Surface("line paint blue", Vec4(0.10f, 0.25f, 0.70f, 1.0f), 0.7f),
        Surface("line glass", Vec4(0.12f, 0.16f, 0.2f, 1.0f), 0.9f),
        Surface("track grass", Vec4(0.30f, 0.52f, 0.22f, 1.0f), 0.05f),
        Surface("track red", Vec4(0.82f, 0.12f, 0.10f, 1.0f), 0.35f),
        Surface("track white", Vec4(0.93f, 0.93f, 0.90f, 1.0f), 0.35f),
        Surface("line paint white", Vec4(0.90f, 0.90f, 0.88f, 1.0f), 0.7f),
        Surface("line paint yellow", Vec4(0.95f, 0.70f, 0.08f, 1.0f), 0.7f),
        Surface("line paint silver", Vec4(0.62f, 0.64f, 0.67f, 1.0f), 0.7f, 0.6f),
        Surface("hall roller door", Vec4(0.72f, 0.74f, 0.70f, 1.0f), 0.3f, 0.4f),
        MachineOrange(),
    };
    return materials;
}

// Meshes merged into one with a submesh per material slot.
class Merged {
public:
    // The sides of a box, by the way they face in its own frame.
    enum Faces : unsigned {
        kPlusX = 1u << 0,
        kMinusX = 1u << 1,
        kPlusY = 1u << 2,
        kMinusY = 1u << 3,
        kPlusZ = 1u << 4,
        kMinusZ = 1u << 5,
        kAllFaces = (1u << 6) - 1,
    };

    // `source` moved by `transform` into `slot`; with `faces`, only the triangles whose first
    // corner's normal points most along one of those sides (a box's faces that can be seen: a
    // flat mark on the floor shows only its top, a letter against its board not its back).
    void Add(Slot slot, const Mesh& source, const Mat4& placed, unsigned faces = kAllFaces) {
        const Mat4 transform = frame_ * placed;
        Part& p = parts_[slot];
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
        const auto& v = source.Vertices();
        const auto& n = source.Normals();
        const auto& t = source.Triangles();
        // Each corner of `source` is added once, when a kept triangle first uses it.
        constexpr std::uint32_t kUnused = ~std::uint32_t{0};
        remap_.assign(v.size(), kUnused);
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            if (faces != kAllFaces && (FaceOf(t[i] < n.size() ? n[t[i]] : engine::kUp) & faces) == 0) {
                continue;
            }
            for (std::size_t k = i; k < i + 3; ++k) {
                const std::uint32_t c = t[k];
                if (remap_[c] == kUnused) {
                    remap_[c] = static_cast<std::uint32_t>(p.vertices.size());
                    p.vertices.push_back(Vec3(transform * Vec4(v[c], 1.0f)));
                    p.normals.push_back(c < n.size() ? glm::normalize(normalMatrix * n[c])
                                                     : engine::kUp);
                    p.uv.push_back(c < source.Uv().size() ? source.Uv()[c] : Vec2(0.0f));
                }
                p.triangles.push_back(remap_[c]);
            }
        }
    }
    // What is added from here on is placed by `frame` (the identity to begin with).
    void SetFrame(const Mat4& frame) { frame_ = frame; }

    // A box of `size` centred at `at`, turned `yaw` degrees about the vertical and then
    // `pitch` about its own x.
    void Box(Slot slot, const Vec3& at, const Vec3& size, float yaw = 0.0f, float pitch = 0.0f,
             unsigned faces = kAllFaces) {
        static const std::shared_ptr<Mesh> unit = Mesh::Box(Vec3(1.0f));
        Mat4 m = glm::translate(Mat4(1.0f), at);
        m = glm::rotate(m, glm::radians(yaw), engine::kUp);
        m = glm::rotate(m, glm::radians(pitch), engine::kRight);
        Add(slot, *unit, glm::scale(m, size), faces);
    }
    // Paint on the floor, `height` thick: a box's top alone (its sides, a few millimetres
    // high, cover no pixel from where the cameras stand, but each costs its triangles).
    void Paint(Slot slot, const Vec3& at, const Vec3& size) {
        Box(slot, at, size, 0.0f, 0.0f, kPlusY);
    }
    // A bar of square section `thick` from `from` to `to`.
    void Beam(Slot slot, const Vec3& from, const Vec3& to, float thick) {
        const Vec3 along = to - from;
        const float run = glm::length(Vec2(along.x, along.z));
        Box(slot, 0.5f * (from + to), {thick, glm::length(along), thick},
            glm::degrees(std::atan2(along.x, along.z)), glm::degrees(std::atan2(run, along.y)));
    }
    // An upright cylinder of `radius` and `height` standing on `at`.
    void Post(Slot slot, const Vec3& at, float radius, float height, int sides = 12) {
        const std::shared_ptr<Mesh> unit = Mesh::Cylinder(0.5f, 1.0f, sides);
        const Mat4 m = glm::translate(Mat4(1.0f), at + Vec3(0, 0.5f * height, 0));
        Add(slot, *unit, glm::scale(m, Vec3(2.0f * radius, height, 2.0f * radius)));
    }
    // A cylinder along x of `radius` and `length` centred at `at`.
    void Wheel(Slot slot, const Vec3& at, float radius, float length) {
        static const std::shared_ptr<Mesh> unit = Mesh::Cylinder(0.5f, 1.0f, 12);
        Mat4 m = glm::translate(Mat4(1.0f), at);
        m = glm::rotate(m, glm::radians(90.0f), engine::kForward);
        Add(slot, *unit, glm::scale(m, Vec3(2.0f * radius, length, 2.0f * radius)));
    }

    // One mesh holding every slot's triangles in slot order, each slot its own submesh (empty
    // slots get none of their own: give each slot something).
    // Each slot's own lists are let go as they are copied, so the build holds the meshes'
    // room about once, not twice.
    std::shared_ptr<Mesh> Build(const char* name, const Vec3& offset) {
        auto mesh = std::make_shared<Mesh>(name);
        std::vector<Vec3> vertices, normals;
        std::vector<Vec2> uv;
        std::vector<std::uint32_t> triangles;
        std::vector<engine::SubMesh> subMeshes;
        std::size_t vertexCount = 0, indexCount = 0;
        for (const Part& p : parts_) {
            vertexCount += p.vertices.size();
            indexCount += p.triangles.size();
        }
        vertices.reserve(vertexCount);
        normals.reserve(vertexCount);
        uv.reserve(vertexCount);
        triangles.reserve(indexCount);
        for (Part& p : parts_) {
            const auto base = static_cast<std::uint32_t>(vertices.size());
            subMeshes.push_back({triangles.size(), p.triangles.size()});
            for (const Vec3& v : p.vertices) vertices.push_back(v + offset);
            normals.insert(normals.end(), p.normals.begin(), p.normals.end());
            uv.insert(uv.end(), p.uv.begin(), p.uv.end());
            for (std::uint32_t t : p.triangles) triangles.push_back(base + t);
            p = Part{};
        }
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetTriangles(std::move(triangles));
        mesh->SetSubMeshes(std::move(subMeshes));
        return mesh;
    }

private:
    struct Part {
        std::vector<Vec3> vertices, normals;
        std::vector<Vec2> uv;
        std::vector<std::uint32_t> triangles;
    };
    // The side a unit normal points most along.
    static unsigned FaceOf(const Vec3& n) {
        const Vec3 a = glm::abs(n);
        const int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
        return 1u << (2 * axis + (n[axis] < 0.0f ? 1 : 0));
    }

    std::array<Part, kSlotCount> parts_;
    Mat4 frame_{1.0f};
    std::vector<std::uint32_t> remap_;
};

// Block letters five cells wide and seven high, top row first.
struct Glyph {
    char c;
    std::array<std::string_view, 7> rows;
};
constexpr std::array kGlyphs = {
    Glyph{'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    Glyph{'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    Glyph{'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    Glyph{'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    Glyph{'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    Glyph{'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    Glyph{'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    Glyph{'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    Glyph{'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    Glyph{'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    Glyph{'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    Glyph{'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    Glyph{'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    Glyph{'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    Glyph{'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    Glyph{'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    Glyph{'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    Glyph{'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    Glyph{'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    Glyph{'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    Glyph{'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    Glyph{'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    Glyph{'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    Glyph{'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    Glyph{'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
};

// The signs' words, by station.
constexpr std::array<std::string_view, stations::kStationCount> kSignTexts = {
    "WELDING", "DOORS & BONNET", "PAINT SHOP", "WINDSCREEN & BUMPERS",
    "TYRES",   "TEST BENCH",     "TEST DRIVE"};

// `text` in block letters on the sign's face, centred on `centre`, reading along +x for a
// viewer looking along +z; each cell `cell` wide. A run of lit cells in a row is one block,
// and the same run in the rows below it joins that block (a letter's upright strokes are one
// block each). A letter's back (+z) lies against its board and is left out; `flat` letters,
// painted on the floor, keep only their face (-z).
void Letters(Merged& m, std::string_view text, const Vec3& centre, float cell,
             Slot slot = kSignText, bool flat = false) {
    const unsigned faces = flat ? Merged::kMinusZ : Merged::kAllFaces & ~Merged::kPlusZ;
    const float advance = 6.0f * cell;
    const float width = advance * static_cast<float>(text.size()) - cell;
    float x = centre.x - 0.5f * width;
    // A run of lit cells in a row: from `col` up to `end`.
    const auto runAt = [](std::string_view r, std::size_t col) {
        std::size_t end = col;
        while (end < r.size() && r[end] == '#') ++end;
        return end;
    };
    for (char c : text) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != c) continue;
            std::array<std::array<bool, 5>, 7> done{};
            for (std::size_t row = 0; row < g.rows.size(); ++row) {
                const std::string_view r = g.rows[row];
                for (std::size_t col = 0; col < r.size();) {
                    if (r[col] != '#') {
                        ++col;
                        continue;
                    }
                    const std::size_t end = runAt(r, col);
                    if (done[row][col]) {
                        col = end;
                        continue;
                    }
                    // The rows below that hold this run exactly, no wider and no narrower.
                    std::size_t last = row;
                    while (last + 1 < g.rows.size()) {
                        const std::string_view below = g.rows[last + 1];
                        if (below[col] != '#' || (col > 0 && below[col - 1] == '#') ||
                            runAt(below, col) != end) {
                            break;
                        }
                        ++last;
                        done[last][col] = true;
                    }
                    const float rows = static_cast<float>(last - row + 1);
                    const float top = centre.y + (3.5f - static_cast<float>(row)) * cell;
                    const float left = x + static_cast<float>(col) * cell;
                    const float run = static_cast<float>(end - col) * cell;
                    m.Box(slot, {left + 0.5f * run, top - 0.5f * rows * cell, centre.z},
                          {run, rows * cell, 0.04f}, 0.0f, 0.0f, faces);
                    col = end;
                }
            }
        }
        x += advance;
    }
}

// A car on the line with its nose along -x (the way the line runs), at stage `stage`: 0 a
// bare chassis, 1 primed with doors on, 2 painted, 3 glazed, 4 and on with its wheels; turned
// `yaw` degrees about the vertical (only a car with its body on turns).
void LineCar(Merged& m, const Vec3& at, int stage, Slot paint, float yaw = 0.0f) {
    static const std::shared_ptr<Mesh> lower = Loft({{-2.1f, 0.70f, 0.25f, 0.70f, 0.05f},
                                                     {-1.7f, 0.84f, 0.22f, 0.86f, 0.08f},
                                                     {0.0f, 0.86f, 0.22f, 0.92f, 0.08f},
                                                     {1.6f, 0.84f, 0.22f, 0.90f, 0.06f},
                                                     {2.1f, 0.72f, 0.28f, 0.82f, 0.05f}},
                                                    12);
    static const std::shared_ptr<Mesh> cabin = Loft({{-1.1f, 0.66f, 0.85f, 0.95f, 0.2f},
                                                     {-0.6f, 0.72f, 0.85f, 1.40f, 0.3f},
                                                     {0.7f, 0.72f, 0.85f, 1.40f, 0.3f},
                                                     {1.3f, 0.66f, 0.85f, 0.95f, 0.2f}},
                                                    10);
    // The loft runs along z; turned so the car's length runs along x.
    const Mat4 frame = glm::rotate(glm::translate(Mat4(1.0f), at), glm::radians(yaw), engine::kUp);
    const Mat4 place = glm::rotate(frame, glm::radians(90.0f), engine::kUp);
    if (stage == 0) {
        // The welded floor pan and rails only.
        m.Box(kBodyPrimer, at + Vec3(0, 0.32f, 0), {4.0f, 0.12f, 1.5f});
        m.Box(kSteel, at + Vec3(0, 0.45f, 0.62f), {3.6f, 0.14f, 0.12f});
        m.Box(kSteel, at + Vec3(0, 0.45f, -0.62f), {3.6f, 0.14f, 0.12f});
        m.Box(kSteel, at + Vec3(0.4f, 0.9f, 0.0f), {0.12f, 0.9f, 1.5f});
        return;
    }
    const Slot body = stage == 1 ? kBodyPrimer : paint;
    m.Add(body, *lower, place);
    m.Add(stage >= 3 ? kGlass : body, *cabin, place);
    if (stage >= 4) {
        for (float x : {-1.3f, 1.3f}) {
            for (float z : {-0.78f, 0.78f}) {
                static const std::shared_ptr<Mesh> wheel = Mesh::Cylinder(0.5f, 1.0f, 10);
                Mat4 w = glm::translate(frame, Vec3(x, 0.33f, z));
                w = glm::rotate(w, glm::radians(90.0f), engine::kForward);
                m.Add(kBelt, *wheel, glm::scale(w, Vec3(0.66f, 0.24f, 0.66f)));
            }
        }
    }
}

// The object holding the hall stands this far above its mesh: surfaces are drawn near to far
// by their object's place, and the hall, behind everything, is drawn last so that only what
// shows of it is lit.
constexpr float kHigh = 400.0f;

std::shared_ptr<Mesh> HallMesh() {
    using namespace hall;
    Merged m;
    const float midX = 0.5f * (kMinX + kMaxX);
    const float lengthX = kMaxX - kMinX;
    const float midZ = 0.5f * (kMinZ + kMaxZ);
    const float depthZ = kMaxZ - kMinZ;
    constexpr float kPaint = 0.006f;  // how far the floor paint stands over the floor
    m.Box(kFloor, {midX, -0.06f, midZ}, {lengthX, 0.1f, depthZ});

    // Floor: concrete wall to wall, walkway lines along the hall and a band of hazard stripes round
    // each station.
    constexpr float kFront = -9.8f;  // the stations' areas, from the walkway to the line
    constexpr float kBack = 17.0f;
    for (float z : {kFront - 1.2f, kFront - 0.9f, kBack + 0.6f, kBack + 0.9f}) {
        m.Paint(kFloorPaint, {midX, kPaint / 2, z}, {lengthX, kPaint, 0.12f});
    }
    for (int s = 0; s < stations::kStationCount - 1; ++s) {
        const Vec3 o = stations::StationOrigin(s);
        const float halfX = 0.5f * stations::kStationSpacing - 1.5f;
        constexpr float kBand = 0.35f;
        constexpr float kStripe = 1.2f;
        const int alongX = static_cast<int>(2.0f * halfX / kStripe);
        for (int i = 0; i < alongX; ++i) {
            const Slot slot = i % 2 == 0 ? kFloorPaint : kFloorDark;
            const float x = o.x - halfX + (static_cast<float>(i) + 0.5f) * kStripe;
            for (float z : {kFront, kBack}) {
                m.Paint(slot, {x, kPaint / 2, z}, {kStripe, kPaint, kBand});
            }
        }
        const int alongZ = static_cast<int>((kBack - kFront) / kStripe);
        for (int i = 0; i < alongZ; ++i) {
            const Slot slot = i % 2 == 0 ? kFloorPaint : kFloorDark;
            const float z = kFront + (static_cast<float>(i) + 0.5f) * kStripe;
            for (float x : {o.x - halfX, o.x + halfX}) {
                m.Paint(slot, {x, kPaint / 2, z}, {kBand, kPaint, kStripe});
            }
        }
    }

    // Walls: cladding below and above a band of windows, steel columns between the bays.
    constexpr float kWall = 0.3f;
    constexpr float kSill = 3.5f;
    constexpr float kHead = 7.5f;
    struct Side {
        Vec3 centre;
        Vec3 along;  // unit direction the wall runs
        float length;
    };
    for (const Side& w : {Side{{midX, 0, kMaxZ}, engine::kRight, lengthX},
                          Side{{midX, 0, kMinZ}, engine::kRight, lengthX},
                          Side{{kMinX, 0, midZ}, engine::kForward, depthZ},
                          Side{{kMaxX, 0, midZ}, engine::kForward, depthZ}}) {
        const Vec3 thick = w.along * w.length + (Vec3(1.0f) - w.along) * kWall;
        const auto sized = [&](float height) { return Vec3(thick.x, height, thick.z); };
        m.Box(kWallPanel, w.centre + Vec3(0, kSill / 2, 0), sized(kSill));
        m.Box(kWindow, w.centre + Vec3(0, 0.5f * (kSill + kHead), 0), sized(kHead - kSill));
        m.Box(kWallPanel, w.centre + Vec3(0, 0.5f * (kHead + kRoof), 0), sized(kRoof - kHead));
        const Vec3 inward = Vec3(w.centre.x > midX ? -1.0f : 1.0f, 0, w.centre.z > midZ ? -1 : 1) *
                            (Vec3(1.0f) - w.along);
        const int mullions = static_cast<int>(w.length / 3.0f);
        for (int i = 1; i < mullions; ++i) {
            const float t = -0.5f * w.length + w.length * static_cast<float>(i) / mullions;
            const Vec3 at = w.centre + w.along * t + inward * (kWall / 2 + 0.05f);
            const bool column = i % 2 == 0;
            const Vec3 size = column ? Vec3(0.5f, kRoof, 0.5f) : Vec3(0.14f, kHead - kSill, 0.14f);
            m.Box(kSteel, at + Vec3(0, column ? kRoof / 2 : 0.5f * (kSill + kHead), 0),
                  Vec3(std::abs(w.along.x) > 0 ? size.x : size.z, size.y,
                       std::abs(w.along.x) > 0 ? size.z : size.x));
        }
        // A painted line along the foot of the wall.
        m.Box(kFloorPaint, w.centre + Vec3(0, 0.5f, 0) + inward * (kWall / 2 + 0.01f), sized(0.3f));
    }

    // Roof: its underside, with skylights along the hall between the trusses.
    m.Box(kRoofPanel, {midX, kRoof + 0.15f, midZ}, {lengthX, 0.3f, depthZ});
    for (float z : {-8.0f, 4.0f, 16.0f}) {
        m.Box(kWindow, {midX, kRoof - 0.02f, z}, {lengthX - 2.0f, 0.06f, 2.4f});
    }
    // Trusses across the hall every 9: a bottom chord, a top chord, posts and diagonals.
    constexpr float kChord = kRoof - 2.0f;
    for (float x = kMinX + 4.0f; x < kMaxX - 1.0f; x += 9.0f) {
        m.Box(kSteel, {x, kChord, midZ}, {0.25f, 0.3f, depthZ});
        m.Box(kSteel, {x, kRoof - 0.25f, midZ}, {0.25f, 0.3f, depthZ});
        constexpr int kPanels = 6;
        const float panel = depthZ / kPanels;
        for (int i = 0; i <= kPanels; ++i) {
            const float z = kMinZ + panel * static_cast<float>(i);
            m.Box(kSteel, {x, 0.5f * (kChord + kRoof), z}, {0.12f, kRoof - kChord, 0.12f});
            if (i == kPanels) break;
            const float rise = kRoof - 0.25f - kChord;
            const float lean = glm::degrees(std::atan2(panel, rise));
            const float length = std::sqrt(panel * panel + rise * rise);
            m.Box(kSteel, {x, kChord + 0.5f * rise, z + 0.5f * panel}, {0.1f, length, 0.1f}, 0.0f,
                  i % 2 == 0 ? lean : -lean);
        }
    }
    // Lamps in rows along the hall, hung below the trusses.
    for (float x = kMinX + 4.0f; x < kMaxX - 1.0f; x += 6.0f) {
        for (float z : {-6.0f, 3.0f, 12.0f}) {
            const float y = kChord - 1.5f;
            m.Box(kSteel, {x, 0.5f * (y + kChord), z}, {0.04f, kChord - y, 0.04f});
            m.Box(kLampHousing, {x, y + 0.1f, z}, {1.6f, 0.22f, 0.5f});
            m.Box(kLampGlow, {x, y - 0.02f, z}, {1.4f, 0.04f, 0.36f});
        }
    }

    // The line behind the stations: a belt on legs with rollers, a car at each station's
    // stage and more between them.
    constexpr float kLineZ = 19.5f;
    constexpr float kBeltTop = 0.8f;
    m.Box(kBelt, {midX, kBeltTop - 0.05f, kLineZ}, {lengthX - 1.0f, 0.1f, 2.4f});
    m.Box(kSteel, {midX, kBeltTop - 0.2f, kLineZ - 1.3f}, {lengthX - 1.0f, 0.3f, 0.15f});
    m.Box(kSteel, {midX, kBeltTop - 0.2f, kLineZ + 1.3f}, {lengthX - 1.0f, 0.3f, 0.15f});
    for (float x = kMinX + 2.0f; x < kMaxX; x += 4.0f) {
        for (float dz : {-1.3f, 1.3f}) {
            m.Box(kSteel, {x, 0.5f * (kBeltTop - 0.35f), kLineZ + dz},
                  {0.15f, kBeltTop - 0.35f, 0.15f});
        }
    }
    for (int s = 0; s < stations::kStationCount - 1; ++s) {
        const float x = stations::StationOrigin(s).x;
        const Slot paint = s % 2 == 0 ? kBodyPaint : kBodyBlue;
        LineCar(m, {x - 4.0f, kBeltTop, kLineZ}, s, paint);
        LineCar(m, {x + 6.0f, kBeltTop, kLineZ}, s + 1, paint);
    }

    // A sign over the line behind each station in the hall, hung from the trusses, facing the
    // way the cameras look, low enough to show under the top of their views and clear of the
    // lifters' reach (the test drive, outside, has its name on its start gate).
    for (int s = 0; s < stations::kStationCount - 1; ++s) {
        const std::string_view text = kSignTexts[static_cast<std::size_t>(s)];
        const float cell = 0.16f;
        const float width = 6.0f * cell * static_cast<float>(text.size()) + 1.0f;
        const float x = stations::StationOrigin(s).x;
        const Vec3 at{x, 4.6f, kLineZ + 2.7f};
        m.Box(kSignBoard, at, {width, 1.8f, 0.12f});
        for (float dx : {-0.4f * width, 0.4f * width}) {
            m.Box(kSteel, {x + dx, 0.5f * (at.y + kChord), at.z}, {0.05f, kChord - at.y, 0.05f});
        }
        Letters(m, text, at - Vec3(0, 0, 0.08f), cell);
    }
    // Each station's name painted large on the floor beside its car, reading along the line
    // of the lifter's travel for the views that look down on it. Under a gantry (windscreen
    // and tyres) it lies inside the rails, which would hide it from the steep view further
    // out, in two lines when it is long (the second line without the ampersand).
    for (int s = 0; s < stations::kStationCount - 1; ++s) {
        const std::string_view text = kSignTexts[static_cast<std::size_t>(s)];
        const bool gantry = s == 3 || s == 4;
        const std::size_t split = gantry && text.size() > 12 ? text.find(" & ") : text.npos;
        const std::string_view first = text.substr(0, split);
        const std::string_view second =
            split == text.npos ? std::string_view{} : text.substr(split + 3);
        const float longest = static_cast<float>(std::max(first.size(), second.size()));
        const float cell = std::min(0.3f, (gantry ? 8.4f : 13.0f) / (6.0f * longest));
        const Vec3 at = stations::StationOrigin(s) +
                        (!gantry         ? Vec3(7.6f, 0.0f, 2.5f)
                         : second.empty() ? Vec3(4.4f, 0.0f, 2.0f)
                                          : Vec3(4.4f, 0.0f, 2.4f));
        // Letters along +z, their tops towards -x, lying face up.
        const Mat4 flat(Vec4(0, 0, 1, 0), Vec4(-1, 0, 0, 0), Vec4(0, -1, 0, 0), Vec4(at, 1.0f));
        m.SetFrame(flat);
        if (second.empty()) {
            Letters(m, first, {0, 0, -0.008f}, cell, kKerbWhite, true);
        } else {
            Letters(m, first, {0, 4.5f * cell, -0.008f}, cell, kKerbWhite, true);
            Letters(m, second, {0, -4.5f * cell, -0.008f}, cell, kKerbWhite, true);
        }
    }
    m.SetFrame(Mat4(1.0f));
    return m.Build("Hall", Vec3(0.0f, -kHigh, 0.0f));
}

std::shared_ptr<Mesh> TrackMesh(const TrackPlan& p) {
    Merged m;
    constexpr float kLift = 0.004f;  // over the floor the renderer draws at y = 0
    const float kerbOut = 0.5f * p.roadWidth + 0.6f;
    // Grass from the kerbs out, the whole length of the field.
    for (float side : {-1.0f, 1.0f}) {
        const float width = p.grassHalfWidth - kerbOut;
        m.Box(kGrass, {side * (kerbOut + 0.5f * width), kLift / 2, 0},
              {width, kLift, 2.0f * p.grassHalfLength});
    }
    for (float z : {-1.0f, 1.0f}) {
        const float length = p.grassHalfLength - 0.5f * p.roadLength;
        m.Box(kGrass, {0, kLift / 2, z * (0.5f * p.roadLength + 0.5f * length)},
              {2.0f * kerbOut, kLift, length});
    }
    // Kerbs: red and white along both edges of the road.
    constexpr float kKerb = 2.0f;
    const int kerbs = static_cast<int>(p.roadLength / kKerb);
    for (int i = 0; i < kerbs; ++i) {
        const float z = -0.5f * p.roadLength + (static_cast<float>(i) + 0.5f) * kKerb;
        for (float side : {-1.0f, 1.0f}) {
            m.Box(i % 2 == 0 ? kKerbRed : kKerbWhite, {side * (kerbOut - 0.3f), 0.03f, z},
                  {0.6f, 0.06f, kKerb});
        }
    }
    // Barriers: blocks of red and white, a little proud of the volumes they dress.
    constexpr float kBlock = 3.0f;
    const float h = p.barrierHeight + 0.02f;
    const float t = p.barrierThickness + 0.02f;
    const float sideX = p.innerHalfWidth + 0.5f * p.barrierThickness;
    const float endZ = p.innerHalfLength + 0.5f * p.barrierThickness;
    const int along = static_cast<int>(2.0f * endZ / kBlock);
    for (int i = 0; i < along; ++i) {
        const float z = -endZ + (static_cast<float>(i) + 0.5f) * (2.0f * endZ / along);
        for (float side : {-1.0f, 1.0f}) {
            m.Box(i % 2 == 0 ? kKerbRed : kKerbWhite, {side * sideX, 0.5f * h, z},
                  {t, h, 2.0f * endZ / along});
        }
    }
    const int across = static_cast<int>(2.0f * p.innerHalfWidth / kBlock);
    for (int i = 0; i < across; ++i) {
        const float x =
            -p.innerHalfWidth + (static_cast<float>(i) + 0.5f) * (2.0f * p.innerHalfWidth / across);
        for (float end : {-1.0f, 1.0f}) {
            m.Box(i % 2 == 0 ? kKerbWhite : kKerbRed, {x, 0.5f * h, end * endZ},
                  {2.0f * p.innerHalfWidth / across, h, t});
        }
    }
    // The start gate a little ahead of the car, with the station's name facing it.
    const float gateZ = p.startZ + 6.0f;
    const float postX = 0.5f * p.roadWidth + 1.2f;
    for (float side : {-1.0f, 1.0f}) {
        m.Box(kSteel, {side * postX, 2.6f, gateZ}, {0.35f, 5.2f, 0.35f});
    }
    m.Box(kSignBoard, {0, 4.6f, gateZ}, {2.0f * postX + 0.4f, 1.4f, 0.2f});
    Letters(m, "TEST DRIVE", {0, 4.6f, gateZ - 0.12f}, 0.15f);
    // FINISH on the arch's banner, facing the car as it comes.
    Letters(m, "FINISH", {0, 4.2f, p.finishZ - 0.1f}, 0.09f);
    return m.Build("Track", Vec3(0.0f));
}

constexpr std::string_view kFactoryName = "CAR FACTORY";

// What the test drive sees of the factory from outside, in the track's frame: the hall's side
// wall along the road with CAR FACTORY on it and the line's roller door with a finished car
// coming out, the name again on the end wall the car starts by, finished cars parked in rows
// across the road, chimneys past the hall and a water tower past the lot.
std::shared_ptr<Mesh> FactoryMesh(const TrackPlan& p) {
    Merged m;
    constexpr float kLift = 0.008f;  // over the grass
    const float wallX = hall::kMaxX - p.origin.x + 0.15f;  // the outer face of the side wall
    const float wallZ = hall::kMinZ - p.origin.z - 0.15f;  // and of the end wall
    // A sign board with the name on it, facing the way `frame`'s -z points, its middle there.
    const auto sign = [&m](const Mat4& frame, float cell) {
        m.SetFrame(frame);
        const float width = 6.0f * cell * static_cast<float>(kFactoryName.size()) + 1.4f;
        m.Box(kSignBoard, {0, 0, -0.08f}, {width, 13.0f * cell, 0.16f});
        Letters(m, kFactoryName, {0, 0, -0.2f}, cell);
    };
    // Along the side wall's upper cladding (turned to face the road), and across the end wall by
    // the corner nearest the road.
    const Mat4 side = glm::rotate(Mat4(1.0f), glm::radians(-90.0f), engine::kUp);
    const float sideZ = hall::kMaxZ - p.origin.z - 13.5f;
    sign(glm::translate(Mat4(1.0f), {wallX, 10.2f, sideZ}) * side, 0.34f);
    sign(glm::translate(Mat4(1.0f), {wallX - 14.0f, 11.6f, wallZ}), 0.34f);
    // The roller door the line ends at, in the side wall: slats, a box over it for the rolled
    // door, striped posts either side, and a finished car half out of it.
    const float lineZ = 19.5f - p.origin.z;
    m.SetFrame(glm::translate(Mat4(1.0f), {wallX, 0.0f, lineZ}) * side);
    constexpr float kDoorWidth = 6.0f, kDoorHeight = 3.4f;
    constexpr float kOpening = 8.0f;  // the door is rolled up to here
    m.Box(kDoor, {0, 0.5f * (kDoorHeight + kOpening), -0.05f},
          {kDoorWidth, kOpening - kDoorHeight, 0.1f});
    m.Box(kBelt, {0, 0.5f * kDoorHeight, -0.03f}, {kDoorWidth, kDoorHeight, 0.1f});
    for (float y = kDoorHeight + 0.4f; y < kOpening; y += 0.4f) {
        m.Box(kSteel, {0, y, -0.12f}, {kDoorWidth, 0.06f, 0.04f});
    }
    m.Box(kSteel, {0, 8.3f, -0.3f}, {kDoorWidth + 0.8f, 0.6f, 0.6f});
    for (float dx : {-1.0f, 1.0f}) {
        for (int i = 0; i < 7; ++i) {
            m.Box(i % 2 == 0 ? kFloorPaint : kFloorDark,
                  {dx * (0.5f * kDoorWidth + 0.25f), 0.6f + 1.2f * i, -0.15f}, {0.5f, 1.2f, 0.3f});
        }
    }
    m.SetFrame(Mat4(1.0f));
    m.Box(kFloor, {wallX + 1.5f, kLift / 2, lineZ}, {3.0f, kLift, kDoorWidth + 2.0f});
    LineCar(m, {wallX + 0.6f, 0.0f, lineZ}, 4, kBodyYellow, 180.0f);
    // The end wall's door, shut, with an apron and a car waiting before it.
    const float doorX = wallX - 7.0f;
    m.Box(kDoor, {doorX, 2.6f, wallZ - 0.05f}, {6.0f, 5.2f, 0.1f});
    for (float y = 0.4f; y < 5.2f; y += 0.4f) {
        m.Box(kSteel, {doorX, y, wallZ - 0.12f}, {6.0f, 0.06f, 0.04f});
    }
    m.Box(kFloor, {doorX, kLift / 2, wallZ - 5.0f}, {8.0f, kLift, 10.0f});
    LineCar(m, {doorX, 0.0f, wallZ - 4.0f}, 4, kBodyBlue, -90.0f);
    // The lot across the road: two rows of finished cars nosed towards it, bay lines between.
    const Slot paints[] = {kBodyPaint, kBodyWhite, kBodyBlue, kBodySilver, kBodyYellow,
                           kBodyWhite, kBodySilver, kBodyPaint, kBodyBlue};
    const float lotNear = p.innerHalfWidth + p.barrierThickness + 2.5f;
    const float lotFar = lotNear + 14.0f;
    constexpr float kBay = 3.2f;
    constexpr int kBays = 13;
    const float lotStart = p.finishZ - 32.0f;
    const float lotEnd = lotStart + kBay * kBays;
    m.Box(kFloor, {0.5f * (lotNear + lotFar), kLift / 2, 0.5f * (lotStart + lotEnd)},
          {lotFar - lotNear, kLift, lotEnd - lotStart + 2.0f});
    int n = 0;
    for (float rowX : {lotNear + 3.0f, lotNear + 10.0f}) {
        for (int i = 0; i <= kBays; ++i) {
            const float z = lotStart + kBay * static_cast<float>(i);
            m.Box(kKerbWhite, {rowX, kLift, z}, {5.0f, kLift, 0.12f});
            if (i == kBays) break;
            LineCar(m, {rowX, 0.0f, z + 0.5f * kBay}, 4, paints[n++ % std::size(paints)]);
        }
    }
    // A car carrier at the lot's far end, loaded with new cars of one colour on both decks, its
    // cab away from the start.
    {
        const float x = lotNear + 5.0f;
        const float tail = lotEnd + 1.5f;
        constexpr float kLength = 14.0f;
        const float head = tail + kLength;
        m.Box(kSteel, {x, 1.0f, tail + 0.5f * kLength}, {2.5f, 0.3f, kLength});
        for (float side : {-1.2f, 1.2f}) {
            for (float z = tail + 0.5f; z < head; z += 3.25f) {
                m.Box(kSteel, {x + side, 2.2f, z}, {0.12f, 2.2f, 0.12f});
            }
            m.Box(kSteel, {x + side, 3.3f, tail + 0.5f * kLength}, {0.12f, 0.12f, kLength});
            for (float z : {tail + 1.5f, tail + 3.0f, head - 3.0f}) {
                m.Wheel(kBelt, {x + side, 0.5f, z}, 0.5f, 0.4f);
            }
        }
        m.Box(kSteel, {x, 2.35f, tail + 0.5f * kLength}, {2.4f, 0.1f, kLength});
        for (int i = 0; i < 3; ++i) {
            const float z = tail + 2.3f + 4.5f * static_cast<float>(i);
            LineCar(m, {x, 1.15f, z}, 4, kBodyWhite, 90.0f);
            LineCar(m, {x, 2.4f, z}, 4, kBodyWhite, 90.0f);
        }
        // The cab: its box, its windscreen towards the finish, its front wheels.
        m.Box(kBodyPaint, {x, 1.9f, head + 1.5f}, {2.5f, 2.6f, 2.4f});
        m.Box(kGlass, {x, 2.5f, head + 2.72f}, {2.2f, 1.0f, 0.06f});
        m.Box(kSteel, {x, 0.75f, head + 1.5f}, {2.4f, 0.5f, 2.6f});
        for (float side : {-1.2f, 1.2f}) m.Wheel(kBelt, {x + side, 0.5f, head + 1.8f}, 0.5f, 0.4f);
    }
    // A board over the road past the finish, facing the cars as they come.
    {
        const std::string_view text = "TEST TRACK - QUALITY CHECK";
        constexpr float kCell = 0.17f;
        const float width = 6.0f * kCell * static_cast<float>(text.size()) + 1.0f;
        const float z = p.finishZ + 22.0f;
        const float y = 7.5f;
        m.Box(kSignBoard, {0, y, z}, {width, 13.0f * kCell, 0.2f});
        for (float side : {-0.45f, 0.45f}) m.Box(kSteel, {side * width, 0.5f * y, z + 0.2f}, {0.35f, y + 1.0f, 0.35f});
        Letters(m, text, {0, y, z - 0.12f}, kCell);
    }
    // A boiler house past the hall's far end with its chimneys, banded red and white at the top.
    const float farZ = hall::kMaxZ - p.origin.z;
    m.Box(kWallPanel, {wallX - 6.0f, 3.0f, farZ + 22.0f}, {8.0f, 6.0f, 10.0f});
    for (const Vec3& at : {Vec3(wallX - 3.0f, 0.0f, farZ + 20.0f), Vec3(wallX - 8.0f, 0.0f, farZ + 25.0f)}) {
        m.Post(kWallPanel, at, 1.1f, 25.0f, 10);
        for (int i = 0; i < 3; ++i) {
            m.Post(i % 2 == 0 ? kKerbRed : kKerbWhite, at + Vec3(0, 25.0f + 1.2f * i, 0), 1.15f,
                   1.2f, 10);
        }
    }
    // A water tower past the lot: four legs, a tank and its roof.
    const Vec3 tower{lotFar + 8.0f, 0.0f, lotEnd + 6.0f};
    for (float dx : {-2.0f, 2.0f}) {
        for (float dz : {-2.0f, 2.0f}) m.Box(kSteel, tower + Vec3(dx, 6.0f, dz), {0.3f, 12.0f, 0.3f});
    }
    m.Box(kSteel, tower + Vec3(0, 6.0f, 0), {4.3f, 0.2f, 4.3f});
    m.Post(kWallPanel, tower + Vec3(0, 12.0f, 0), 3.2f, 4.5f, 16);
    m.Post(kSteel, tower + Vec3(0, 16.5f, 0), 2.2f, 0.8f, 16);
    return m.Build("Factory", Vec3(0.0f));
}

// What stands round the engine test bench, in the bench's own frame (the car on the lifter faces
// -z, the bench's camera stands ahead of it to the +x side): a warning-yellow ENGINE TEST board
// hung over the bench from the trusses, the exhaust extractor's hose down from an overhead boom
// to a funnel behind the tailpipe, a diagnostic trolley with its screen lit and its lead into
// the engine bay, and the end of the line bringing finished cars along the wall behind.
std::shared_ptr<Mesh> BenchMesh() {
    Merged m;
    constexpr float kChord = hall::kRoof - 2.0f;
    // The board behind the car, turned part way to the camera, between the car's roof and the
    // view's top, clear of the line's cars behind.
    const std::string_view text = "ENGINE TEST";
    constexpr float kCell = 0.1f;
    const float width = 6.0f * kCell * static_cast<float>(text.size()) + 0.8f;
    const Vec3 board{-7.0f, 4.1f, 5.6f};
    m.SetFrame(glm::rotate(glm::translate(Mat4(1.0f), board), glm::radians(-30.0f), engine::kUp));
    m.Box(kFloorPaint, {0, 0, 0}, {width, 13.0f * kCell, 0.12f});
    m.Box(kFloorDark, {0, 0, 0.02f}, {width + 0.3f, 13.0f * kCell + 0.3f, 0.1f});
    for (float dx : {-0.42f * width, 0.42f * width}) {
        m.Box(kSteel, {dx, 0.5f * (kChord - board.y), 0}, {0.05f, kChord - board.y, 0.05f});
    }
    Letters(m, text, {0, 0, -0.08f}, kCell, kFloorDark);
    m.SetFrame(Mat4(1.0f));

    // The extractor: a boom from a post behind the bench, the hose hanging from its end down
    // to the funnel over the tailpipe's smoke.
    const Vec3 foot{-0.5f, 0.0f, 7.0f};
    constexpr float kBoom = 6.2f;
    m.Post(kFloorPaint, foot, 0.18f, kBoom + 0.3f);
    m.Box(kFloorPaint, {foot.x, kBoom, 0.5f * (foot.z + 3.4f)}, {0.22f, 0.22f, foot.z - 3.0f});
    const Vec3 mouth{-0.5f, 1.85f, 3.3f};
    m.Post(kKerbRed, {mouth.x, mouth.y + 0.15f, mouth.z + 0.35f}, 0.13f, kBoom - mouth.y - 0.15f);
    for (float y = mouth.y + 0.5f; y < kBoom - 0.2f; y += 0.45f) {
        m.Post(kFloorDark, {mouth.x, y, mouth.z + 0.35f}, 0.145f, 0.07f);
    }
    {
        static const std::shared_ptr<Mesh> funnel = Mesh::Cylinder(0.5f, 1.0f, 12);
        Mat4 f = glm::translate(Mat4(1.0f), mouth + Vec3(0, 0.05f, 0.15f));
        f = glm::rotate(f, glm::radians(90.0f), engine::kRight);
        m.Add(kKerbRed, *funnel, glm::scale(f, Vec3(0.42f, 0.45f, 0.42f)));
        m.Add(kFloorDark, *funnel, glm::scale(glm::translate(f, Vec3(0, -0.24f, 0)),
                                              Vec3(0.46f, 0.06f, 0.46f)));
    }

    // The diagnostic trolley on the camera's side of the car, its screen turned to the camera.
    const Vec3 cart{-3.3f, 0.0f, -1.2f};
    constexpr float kTurn = -35.0f;
    const Mat4 cartFrame = glm::rotate(glm::translate(Mat4(1.0f), cart), glm::radians(kTurn),
                                       engine::kUp);
    m.SetFrame(cartFrame);
    m.Box(kWallPanel, {0, 0.62f, 0}, {0.9f, 0.8f, 0.6f});
    m.Box(kFloorPaint, {0, 0.95f, -0.31f}, {0.9f, 0.08f, 0.02f});
    m.Box(kSteel, {0, 1.05f, 0}, {0.95f, 0.05f, 0.65f});
    m.Box(kBelt, {0, 0.13f, 0}, {0.8f, 0.06f, 0.5f});
    for (float dx : {-0.35f, 0.35f}) {
        for (float dz : {-0.22f, 0.22f}) m.Wheel(kBelt, {dx, 0.08f, dz}, 0.08f, 0.05f);
    }
    m.Box(kSteel, {0, 1.3f, 0.15f}, {0.08f, 0.5f, 0.08f});
    m.Box(kLampHousing, {0, 1.68f, 0.1f}, {0.8f, 0.52f, 0.07f}, 0.0f, -12.0f);
    m.Box(kWindow, {0, 1.68f, 0.06f}, {0.7f, 0.42f, 0.02f}, 0.0f, -12.0f);
    m.Box(kLampHousing, {-0.1f, 1.1f, -0.08f}, {0.55f, 0.04f, 0.25f});
    m.SetFrame(Mat4(1.0f));
    // The lead from the trolley over the wing into the engine bay.
    const Vec3 from = Vec3(cartFrame * Vec4(0.4f, 1.05f, 0.0f, 1.0f));
    const Vec3 to{-1.0f, 2.0f, -1.5f};
    m.Beam(kBelt, from, to, 0.04f);
    // The end of the line along the wall past the bench: a belt on legs bringing finished
    // cars, nosed the way the car on the bench is, up to it.
    constexpr float kLineX = -10.0f;
    constexpr float kBeltTop = 0.8f;
    constexpr float kFrom = -3.0f, kTo = 19.0f;
    m.Box(kBelt, {kLineX, kBeltTop - 0.05f, 0.5f * (kFrom + kTo)}, {2.4f, 0.1f, kTo - kFrom});
    for (float dx : {-1.3f, 1.3f}) {
        m.Box(kSteel, {kLineX + dx, kBeltTop - 0.2f, 0.5f * (kFrom + kTo)},
              {0.15f, 0.3f, kTo - kFrom});
        for (float z = kFrom + 1.0f; z < kTo; z += 4.0f) {
            m.Box(kSteel, {kLineX + dx, 0.5f * (kBeltTop - 0.35f), z},
                  {0.15f, kBeltTop - 0.35f, 0.15f});
        }
    }
    const Slot paints[] = {kBodyWhite, kBodyBlue, kBodyPaint, kBodySilver};
    for (int i = 0; i < 4; ++i) {
        LineCar(m, {kLineX, kBeltTop, 0.5f + 5.0f * static_cast<float>(i)}, 4, paints[i], -90.0f);
    }
    return m.Build("Bench", Vec3(0.0f));
}

// A robot arm standing on `base`, its torch on `tip`: pedestal and column, the upper arm up to
// the elbow and the forearm down to the torch, which glows where it welds.
void WeldingArm(Merged& m, const Vec3& base, const Vec3& tip) {
    m.Post(kArm, base, 0.55f, 0.5f, 16);
    m.Post(kArm, base, 0.26f, 2.0f, 12);
    const Vec3 shoulder = base + Vec3(0, 2.0f, 0);
    const Vec3 elbow = 0.5f * (shoulder + tip) + Vec3(0, 1.3f, 0);
    const Vec3 wrist = tip + 0.25f * glm::normalize(elbow - tip);
    m.Beam(kArm, shoulder, elbow, 0.32f);
    m.Beam(kArm, elbow, wrist, 0.25f);
    for (const Vec3& joint : {shoulder, elbow}) m.Box(kLampHousing, joint, Vec3(0.4f));
    m.Beam(kLampHousing, wrist, tip, 0.1f);
    m.Box(kLampGlow, tip, Vec3(0.14f));
}

// What the front end's camera sees beside the line: a body on its jig in a welding cell, along x,
// two robot arms at work over it from its +z side, the cell's yellow floor frame round them.
std::shared_ptr<Mesh> CellMesh() {
    Merged m;
    const Vec3 body{0.0f, 0.55f, 0.0f};
    for (float dx : {-1.4f, 1.4f}) m.Box(kSteel, {dx, 0.3f, 0}, {0.3f, 0.6f, 1.6f});
    LineCar(m, body, 3, kBodyPaint);
    // Both on the far side (+z), so that the body's near side shows.
    WeldingArm(m, {-1.3f, 0.0f, 2.4f}, body + Vec3(-1.5f, 0.9f, 0.3f));
    WeldingArm(m, {1.4f, 0.0f, 2.2f}, body + Vec3(0.5f, 1.45f, 0.2f));
    for (float z : {-3.4f, 3.4f}) m.Box(kFloorPaint, {0, 0.004f, z}, {7.0f, 0.008f, 0.2f});
    for (float x : {-3.5f, 3.5f}) m.Box(kFloorPaint, {x, 0.004f, 0}, {0.2f, 0.008f, 7.0f});
    return m.Build("Cell", Vec3(0.0f));
}

// A stretch of the line on its own legs, along x and centred on the origin: the belt with
// three cars on it at their stages, the last finished, and a board over its middle with
// `text` on it, facing -z.
std::shared_ptr<Mesh> LineBayMesh(std::string_view text) {
    Merged m;
    constexpr float kTop = 0.8f;
    constexpr float kLength = 18.0f;
    m.Box(kBelt, {0, kTop - 0.05f, 0}, {kLength, 0.1f, 2.4f});
    for (float dz : {-1.3f, 1.3f}) {
        m.Box(kSteel, {0, kTop - 0.2f, dz}, {kLength, 0.3f, 0.15f});
        for (float x = -0.5f * kLength + 1.0f; x < 0.5f * kLength; x += 4.0f) {
            m.Box(kSteel, {x, 0.5f * (kTop - 0.35f), dz}, {0.15f, kTop - 0.35f, 0.15f});
        }
    }
    LineCar(m, {-6.0f, kTop, 0}, 2, kBodyPaint);
    LineCar(m, {0.0f, kTop, 0}, 3, kBodyBlue);
    LineCar(m, {6.0f, kTop, 0}, 4, kBodyPaint);
    constexpr float kCell = 0.12f;
    const float width = 6.0f * kCell * static_cast<float>(text.size()) + 0.8f;
    const Vec3 board{0.0f, 4.6f, -0.4f};
    m.Box(kSignBoard, board, {width, 13.0f * kCell, 0.12f});
    for (float dx : {-0.4f * width, 0.4f * width}) {
        const float top = hall::kRoof - 2.0f;
        m.Box(kSteel, {dx, 0.5f * (board.y + top), board.z}, {0.05f, top - board.y, 0.05f});
    }
    Letters(m, text, board - Vec3(0, 0, 0.08f), kCell);
    return m.Build("LineBay", Vec3(0.0f));
}

// One of the hall's pieces that are only looked at: its mesh in the hall's materials, casting
// no shadow, at `at` in its parent's frame (the world's for none) turned `yaw` degrees.
engine::SceneObject& Scenery(engine::Runtime& rt, const char* name, engine::SceneObject* parent,
                             std::shared_ptr<Mesh> mesh, const engine::Vec3& at, float yaw) {
    engine::SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(at);
    o.SetLocalEulerAngles({0, yaw, 0});
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterials(HallMaterials());
    r.castShadows = false;
    return o;
}

}  // namespace

engine::SceneObject& BuildWeldingCell(engine::Runtime& rt, const engine::Vec3& at, float yaw) {
    static const std::shared_ptr<Mesh> mesh = CellMesh();
    return Scenery(rt, "WeldingCell", nullptr, mesh, at, yaw);
}

engine::SceneObject& BuildLineBay(engine::Runtime& rt, std::string_view text,
                                  const engine::Vec3& at, float yaw) {
    return Scenery(rt, "LineBay", nullptr, LineBayMesh(text), at, yaw);
}

engine::SceneObject& BuildBenchDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                        const engine::Vec3& at, float yaw) {
    static const std::shared_ptr<Mesh> mesh = BenchMesh();
    return Scenery(rt, "Dressing", &parent, mesh, at, yaw);
}

engine::SceneObject& BuildTrackDressing(engine::Runtime& rt, engine::SceneObject& parent,
                                        const TrackPlan& plan) {
    engine::SceneObject& o = rt.CreateObject("Dressing", &parent);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = TrackMesh(plan);
    r.SetSharedMaterials(HallMaterials());
    // The factory seen from the road: far off and only to be looked at, so it casts nothing.
    Scenery(rt, "Factory", &o, FactoryMesh(plan), Vec3(0.0f), 0.0f);
    return o;
}

engine::SceneObject& BuildHall(engine::Runtime& rt) {
    static const std::shared_ptr<Mesh> mesh = HallMesh();
    return Scenery(rt, "Hall", nullptr, mesh, {0.0f, kHigh, 0.0f}, 0.0f);
}

}  // namespace content
