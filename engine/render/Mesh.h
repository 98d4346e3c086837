#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

/// Axis-aligned box in a mesh's own space.
struct MeshBounds {
    /// Smallest and largest coordinates.
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

/// A run of triangle indices drawn with one material slot of a renderer.
struct SubMesh {
    std::size_t start = 0;  // first index in Triangles()
    std::size_t count = 0;  // number of indices, a multiple of 3
};

/// A mesh asset: vertices, triangles, texture coordinates and normals, shared by the
/// renderers and mesh colliders that use it. A triangle's front face is the side its normal
/// cross(b - a, c - a) points to (clockwise seen from the front in our left-handed space).
class Mesh {
public:
    /// An empty mesh.
    explicit Mesh(std::string meshName = "Mesh");

    std::string name;

    /// Positions in the mesh's own space.
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::vector<Vec3> vertices);
    /// One per vertex, or empty.
    const std::vector<Vec3>& Normals() const { return normals_; }
    void SetNormals(std::vector<Vec3> normals);
    /// Texture coordinates, one per vertex, or empty.
    const std::vector<Vec2>& Uv() const { return uv_; }
    void SetUv(std::vector<Vec2> uv);
    /// Three vertex indices per triangle.
    const std::vector<std::uint32_t>& Triangles() const { return triangles_; }
    /// Throws ContentError when the count is not a multiple of 3 or an index names no vertex.
    /// Resets the submeshes to one covering every triangle.
    void SetTriangles(std::vector<std::uint32_t> triangles);
    std::size_t TriangleCount() const { return triangles_.size() / 3; }

    /// Index ranges, one per material slot; throws ContentError for a range past the end.
    void SetSubMeshes(std::vector<SubMesh> subMeshes);
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }

    /// Vertex normals as the area-weighted mean of the faces around each vertex.
    void RecalculateNormals();
    /// The box around every vertex.
    MeshBounds Bounds() const;

    /// Bumped by every change; colliders and drawing rebuild from a newer version.
    std::uint64_t Version() const { return version_; }

    /// A box centred on the origin, 4 vertices per face so faces have their own normals and uv.
    static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1, 1, 1));
    /// A sphere centred on the origin: `segments` around y, `rings` from pole to pole.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// A closed cylinder along y, centred on the origin.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 24);
    /// A flat grid in the xz plane facing +y, centred on the origin, uv 0..1 across it.
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f,
                                       int subdivisions = 1);

private:
    void Changed() { ++version_; }

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<std::uint32_t> triangles_;
    std::vector<SubMesh> subMeshes_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
