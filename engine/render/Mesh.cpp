/*
 * Holds indexed triangle geometry, checks it as it is set, and generates four basic shapes. The
 * generators add vertices and triangles to a Builder, which fixes the winding and passes the lists
 * to a new Mesh through the same setters other callers use. Order matters in those setters:
 * vertices come before triangles, whose indices are checked against them, and triangles before
 * submeshes, which they reset.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/ContentError.h"

namespace engine {
namespace {

// Collects vertices and triangles for the generators; each triangle is wound to face `outward`
// so the generators need not track orientation by hand.
struct Builder {
    // The first three lists run in parallel, one entry per vertex; triangles holds indices into
    // them.
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> triangles;

    std::uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& t) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }

    // Compares the normal the corner order gives with `outward` and swaps two corners when they
    // point apart. The corners must already have been added through Vertex.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
        const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        if (glm::dot(n, n) < 1e-20f) return;  // poles of the sphere collapse some triangles
        if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }

    std::shared_ptr<Mesh> Finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        // The lists are moved out, so a Builder yields one mesh and is then spent.
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }
};

}  // namespace

Mesh::Mesh(std::string meshName) : name(std::move(meshName)) {}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    Changed();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Changed();
}

void Mesh::SetUv(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    Changed();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    // Both checks run before any member changes, so a throw leaves the mesh as it was. 7 indices
    // fail the first; index 24 in a mesh of 24 vertices fails the second.
    if (triangles.size() % 3 != 0) {
        throw ContentError("mesh \"" + name + "\": " + std::to_string(triangles.size()) +
                           " triangle indices are not a multiple of 3");
    }
    for (std::uint32_t index : triangles) {
        if (index >= vertices_.size()) {
            throw ContentError("mesh \"" + name + "\": triangle index " + std::to_string(index) +
                               " names no vertex (" + std::to_string(vertices_.size()) +
                               " vertices)");
        }
    }
    triangles_ = std::move(triangles);
    // An earlier split is replaced by one range over everything, since its ranges belonged to the
    // old indices.
    subMeshes_.assign(1, SubMesh{0, triangles_.size()});
    Changed();
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
    for (const SubMesh& s : subMeshes) {
        // Ranges count indices, not triangles: out of 36, 18+18 ends at 36 and fits, while 18+24
        // ends at 42 and throws. They are not compared with each other.
        if (s.start + s.count > triangles_.size() || s.count % 3 != 0) {
            throw ContentError("mesh \"" + name + "\": submesh " + std::to_string(s.start) + "+" +
                               std::to_string(s.count) + " does not fit " +
                               std::to_string(triangles_.size()) + " triangle indices");
        }
    }
    subMeshes_ = std::move(subMeshes);
    Changed();
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> normals(vertices_.size(), Vec3(0, 0, 0));
    // Adding 2 to i, rather than subtracting it from the unsigned size, keeps an empty list from
    // wrapping around.
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const std::uint32_t a = triangles_[i];
        const std::uint32_t b = triangles_[i + 1];
        const std::uint32_t c = triangles_[i + 2];
        // The cross product's length is twice the area: larger faces weigh more.
        const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex in no triangle, or one whose faces cancel out, has no direction to scale; it
        // gets straight up instead of a division by zero.
        n = len > 0.0f ? n / len : Vec3(0, 1, 0);
    }
    SetNormals(std::move(normals));
}

MeshBounds Mesh::Bounds() const {
    if (vertices_.empty()) return {};
    // Starting from a real vertex instead of zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    MeshBounds b{vertices_[0], vertices_[0]};
    for (const Vec3& v : vertices_) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {kRight, -kRight, kUp, -kUp, kForward, -kForward};
    // Faces share no vertices, because a corner needs a different normal on each face it touches:
    // 24 vertices and 12 triangles for a box with volume.
    for (const Vec3& n : normals) {
        // u goes right and v up for a viewer in front of the face, who looks along -n.
        const Vec3 up = std::abs(n.y) > 0.5f ? kForward : kUp;
        // The top and bottom faces take kForward as up, since kUp is parallel to their normals and
        // the cross product would be zero.
        const Vec3 u = glm::cross(n, up);
        const Vec3 v = up;
        // The component-wise product keeps the half size along one axis: for size (2, 4, 6) and
        // the +x face, c is (1, 0, 0), du (0, 0, 3) and dv (0, 2, 0).
        const Vec3 c = n * h;
        const Vec3 du = u * h;
        const Vec3 dv = v * h;
        const std::uint32_t i0 = b.Vertex(c - du - dv, n, {0, 0});
        const std::uint32_t i1 = b.Vertex(c + du - dv, n, {1, 0});
        const std::uint32_t i2 = b.Vertex(c + du + dv, n, {1, 1});
        const std::uint32_t i3 = b.Vertex(c - du + dv, n, {0, 1});
        b.Triangle(i0, i1, i2, n);
        b.Triangle(i0, i2, i3, n);
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    // A single ring would leave only the two poles and no surface between them.
    rings = std::max(rings, 2);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        // Runs from 0 at the bottom pole to pi at the top, so v rises with height.
        const float polar = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's place with u = 1, so the texture does not run
        // backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(polar) * std::sin(azimuth), -std::cos(polar),
                         std::sin(polar) * std::cos(azimuth));
            b.Vertex(n * radius, n,
                     {static_cast<float>(s) / static_cast<float>(segments),
                      static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto at = [segments](int r, int s) {
        // A row holds segments + 1 vertices: with 8 segments, at(2, 3) is 2 * 9 + 3 = 21.
        return static_cast<std::uint32_t>(r * (segments + 1) + s);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The normals of two opposite corners add up to a direction out of the cell, which is
            // all the winding test needs.
            const Vec3 out = b.normals[at(r, s)] + b.normals[at(r + 1, s + 1)];
            b.Triangle(at(r, s), at(r + 1, s), at(r + 1, s + 1), out);
            b.Triangle(at(r, s), at(r + 1, s + 1), at(r, s + 1), out);
        }
    }
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    // With 2 segments the neighbouring side normals would be opposite and cancel, leaving no
    // outward direction to wind against.
    segments = std::max(segments, 3);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    const float half = height * 0.5f;
    for (int s = 0; s <= segments; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(segments);
        const float a = 2.0f * pi * t;
        const Vec3 n(std::sin(a), 0.0f, std::cos(a));
        b.Vertex(n * radius + Vec3(0, -half, 0), n, {t, 0});
        b.Vertex(n * radius + Vec3(0, half, 0), n, {t, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Side vertices come in pairs, bottom at 2s and top at 2s + 1, so i + 2 and i + 3 are the
        // next pair.
        const auto i = static_cast<std::uint32_t>(2 * s);
        const Vec3 out = b.normals[i] + b.normals[i + 2];
        b.Triangle(i, i + 1, i + 3, out);
        b.Triangle(i, i + 3, i + 2, out);
    }
    // The caps have their own rim vertices with vertical normals, which keeps the edge sharp. With
    // 8 segments the sides fill 0 to 17, the top centre is 18 and its rim 19 to 27.
    for (float sign : {1.0f, -1.0f}) {
        const Vec3 n(0, sign, 0);
        const std::uint32_t centre = b.Vertex(Vec3(0, half * sign, 0), n, {0.5f, 0.5f});
        const std::uint32_t first = centre + 1;
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec2 d(std::sin(a), std::cos(a));
            // Halving and shifting fits the unit circle into the texture square: d = (0, 1) maps
            // to (0.5, 1).
            b.Vertex(Vec3(d.x * radius, half * sign, d.y * radius), n, d * 0.5f + 0.5f);
        }
        for (int s = 0; s < segments; ++s) {
            const auto i = first + static_cast<std::uint32_t>(s);
            b.Triangle(centre, i, i + 1, n);
        }
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder b;
    const int n = subdivisions;
    for (int iz = 0; iz <= n; ++iz) {
        for (int ix = 0; ix <= n; ++ix) {
            const Vec2 t(static_cast<float>(ix) / static_cast<float>(n),
                         static_cast<float>(iz) / static_cast<float>(n));
            // Centred on the origin: width 10 with 2 subdivisions puts columns at x = -5, 0 and 5,
            // for 9 vertices and 8 triangles in the whole grid.
            b.Vertex(Vec3((t.x - 0.5f) * width, 0.0f, (t.y - 0.5f) * depth), kUp, t);
        }
    }
    const auto at = [n](int ix, int iz) { return static_cast<std::uint32_t>(iz * (n + 1) + ix); };
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            // Both halves of a cell are wound towards kUp, so the plane has no underside.
            b.Triangle(at(ix, iz), at(ix + 1, iz), at(ix + 1, iz + 1), kUp);
            b.Triangle(at(ix, iz), at(ix + 1, iz + 1), at(ix, iz + 1), kUp);
        }
    }
    return b.Finish("Plane");
}

}  // namespace engine
