/*
 * Tests that generated meshes have the right size, face outward and carry complete vertex data,
 * and that hand-filled meshes reject bad indices. One parameterised test runs over a table of
 * shapes, with each shape built inside the test from its stored function. It rests on the winding
 * rule that the cross product of a triangle's edges, taken in index order, points out of the
 * surface. The remaining tests fill a mesh directly, vertices first, because triangles are checked
 * against them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ContentError.h"
#include "engine/render/Mesh.h"

namespace {

using engine::Mesh;
using engine::Vec3;

struct GeneratorCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vec3 expectedSize;
};

// GoogleTest finds this by argument type and uses it in messages; without it a case would be
// printed as raw bytes.
void PrintTo(const GeneratorCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshGenerators : public testing::TestWithParam<GeneratorCase> {};

TEST_P(MeshGenerators, ClosedOrFlatShapesFaceOutwardWithFullData) {
    const auto mesh = GetParam().make();
    const auto& v = mesh->Vertices();
    const auto& t = mesh->Triangles();
    ASSERT_GT(mesh->TriangleCount(), 0u);
    EXPECT_EQ(mesh->Normals().size(), v.size());
    ASSERT_EQ(mesh->Uv().size(), v.size());
    for (const auto& uv : mesh->Uv()) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
    const Vec3 size = mesh->Bounds().Size();
    EXPECT_NEAR(size.x, GetParam().expectedSize.x, 1e-4f);
    EXPECT_NEAR(size.y, GetParam().expectedSize.y, 1e-4f);
    EXPECT_NEAR(size.z, GetParam().expectedSize.z, 1e-4f);
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // Its length is twice the triangle's area, so the strict comparisons below also fail for a
        // triangle with no area.
        const Vec3 face = glm::cross(b - a, c - a);
        // Every generator is centred on the origin and convex, so outward is away from it;
        // the flat plane faces +y.
        const Vec3 centroid = (a + b + c) / 3.0f;
        const Vec3 outward = size.y == 0.0f ? Vec3(0, 1, 0) : centroid;
        EXPECT_GT(glm::dot(face, outward), 0.0f) << GetParam().name << " triangle " << i / 3;
        // The vertex normals agree with the winding.
        EXPECT_GT(glm::dot(face, mesh->Normals()[t[i]]), 0.0f) << GetParam().name;
    }
}

// The sizes follow from the arguments: a cylinder of radius 1 and height 3 measures 2 by 3 by 2.
// Twelve segments divide evenly by four, so the rim can reach the full radius along both x and z;
// with ten it could not. The names become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, MeshGenerators,
    testing::Values(GeneratorCase{"box", [] { return Mesh::Box(Vec3(2, 1, 3)); }, Vec3(2, 1, 3)},
                    GeneratorCase{"sphere", [] { return Mesh::Sphere(0.5f, 12, 8); }, Vec3(1)},
                    GeneratorCase{"cylinder", [] { return Mesh::Cylinder(1, 3, 12); },
                                  Vec3(2, 3, 2)},
                    GeneratorCase{"plane", [] { return Mesh::Plane(4, 2, 3); }, Vec3(4, 0, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshData, TrianglesMustNameVertices) {
    Mesh m("Broken");
    m.SetVertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)});
    // Three vertices allow indices 0 to 2, so 3 is out of range. The next call fails because two
    // indices do not make a whole triangle.
    EXPECT_THROW(m.SetTriangles({0, 1, 3}), engine::ContentError);
    EXPECT_THROW(m.SetTriangles({0, 1}), engine::ContentError);
    const auto version = m.Version();
    m.SetTriangles({0, 2, 1});
    EXPECT_GT(m.Version(), version);
    ASSERT_EQ(m.SubMeshes().size(), 1u);
    EXPECT_EQ(m.SubMeshes()[0].count, 3u);
    // The mesh has 3 indices, and this range asks for 6 from the start.
    EXPECT_THROW(m.SetSubMeshes({{0, 6}}), engine::ContentError);
}

TEST(MeshData, RecalculatedNormalsFollowTheWinding) {
    Mesh m;
    // Edges (0, 0, 1) and (1, 0, 0) have the cross product (0, 1, 0), so the normals must point
    // up.
    m.SetVertices({Vec3(0), Vec3(0, 0, 1), Vec3(1, 0, 0)});
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    for (const Vec3& n : m.Normals()) EXPECT_EQ(n, Vec3(0, 1, 0));
}

}  // namespace
