#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/PhysicsMemory.h"
#include "engine/render/Mesh.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using engine::RigidBody;
using engine::SceneObject;
namespace pd = engine::physics_detail;

TEST(PhysicsPool, AFreedBlockIsHandedOutAgainAndLargeBlocksGoBackToTheHeap) {
    if (!engine::BlockPoolReusesBlocks()) GTEST_SKIP() << "every block is its own heap block here";
    void* a = pd::PoolAllocate(100);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    pd::PoolFree(a);
    void* b = pd::PoolAllocate(90);  // the same size class
    EXPECT_EQ(a, b);
    pd::PoolFree(b);

    const engine::BlockPoolStats before = engine::GetBlockPoolStats();
    void* large = pd::PoolAllocate(1 << 20, 64);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 64, 0u);
    EXPECT_EQ(engine::GetBlockPoolStats().largeBlocks, before.largeBlocks + 1);
    pd::PoolFree(large);
    EXPECT_EQ(engine::GetBlockPoolStats().largeBlocks, before.largeBlocks);
    EXPECT_EQ(engine::GetBlockPoolStats().slabBytes, before.slabBytes);
}

class PhysicsMemoryTest : public PhysicsScene {};

// What the machines do to a part again and again: hook it, set it down, hide it, show it again,
// switch a carried triangle mesh to its hull and back. After the first round every one of them
// runs on memory the world already has.
TEST_F(PhysicsMemoryTest, HookingReleasingHidingAndShowingPartsReuseTheWorldsMemory) {
    EXPECT_TRUE(pd::LibraryUsesPool());
    if (!engine::BlockPoolReusesBlocks()) GTEST_SKIP() << "every block is its own heap block here";
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject& hook = Box("Hook", Vec3(0, 5, 0), Vec3(0.2f), true, Body::Kinematic);
    SceneObject& part = Box("Part", Vec3(1, 5, 0), Vec3(0.4f), false, Body::Kinematic);
    SceneObject& crate = Box("Crate", Vec3(3, 0.5f, 0), Vec3(1), false, Body::Dynamic);
    const auto mesh = engine::Mesh::Box(Vec3(1));
    SceneObject* shell = nullptr;
    engine::PhysicsJoint* joint = nullptr;
    Build([&](engine::Runtime& rt) {
        joint = &hook.AddComponent<engine::PhysicsJoint>();
        shell = &rt.CreateObject("Shell");
        shell->SetPosition(Vec3(-3, 2, 0));
        shell->AddComponent<engine::MeshCollider>().SetMesh(mesh);
        shell->AddComponent<RigidBody>().SetKinematic(true);
    });
    auto* partBody = part.GetComponent<RigidBody>();
    auto* shellBody = shell->GetComponent<RigidBody>();
    auto* shellMesh = shell->GetComponent<engine::MeshCollider>();
    const auto round = [&] {
        joint->SetConnectedBody(partBody);
        partBody->SetKinematic(false);
        shellMesh->SetConvex(true);
        shellBody->SetKinematic(false);
        Steps(20);
        joint->SetConnectedBody(nullptr);
        shellMesh->SetConvex(false);
        shellBody->SetKinematic(true);
        crate.SetActive(false);
        Steps(5);
        crate.SetActive(true);
        partBody->SetKinematic(true);
        part.SetPosition(Vec3(1, 5, 0));
        Steps(20);
    };
    round();
    round();
    const std::uint64_t heapCalls = engine::GetBlockPoolStats().heapCalls;
    for (int i = 0; i < 20; ++i) round();
    EXPECT_EQ(engine::GetBlockPoolStats().heapCalls, heapCalls);
    // The crate came back where it was each time and rests on the floor.
    EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);
}

// A station holds its parts hidden until their turn: the scene's load makes room for the records
// of every collider and body it holds, so that parts shown in play (more at once here than the
// pool keeps in hand) take no memory from the heap on their frame.
TEST_F(PhysicsMemoryTest, PartsHiddenAtTheScenesLoadAreShownWithoutReachingTheHeap) {
    if (!engine::BlockPoolReusesBlocks()) GTEST_SKIP() << "every block is its own heap block here";
    constexpr int kTiles = 60;
    constexpr int kParts = 12;
    std::vector<SceneObject*> parts;
    Rt().RegisterScene("HiddenParts", [&](engine::Runtime& rt) {
        for (int i = 0; i < kTiles; ++i) {
            SceneObject& tile = rt.CreateObject("Tile" + std::to_string(i));
            tile.SetPosition(Vec3(static_cast<float>(i % 10) * 2.0f, -0.5f,
                                  static_cast<float>(i / 10) * 2.0f));
            tile.AddComponent<engine::BoxCollider>().SetSize(Vec3(2, 1, 2));
        }
        // The arm that will take the parts, in the world from the start.
        SceneObject& hook = rt.CreateObject("Hook");
        hook.SetPosition(Vec3(0, 5, 0));
        hook.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.2f));
        hook.AddComponent<RigidBody>().SetKinematic(true);
        parts.clear();
        for (int i = 0; i < kParts; ++i) {
            SceneObject& part = rt.CreateObject("Part" + std::to_string(i));
            part.SetPosition(Vec3(static_cast<float>(i) * 3.0f, 10.0f, 30.0f));
            part.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.5f));
            part.AddComponent<RigidBody>().SetKinematic(true);
            part.SetActive(false);
            parts.push_back(&part);
        }
    });
    ASSERT_TRUE(Rt().LoadSceneNow("HiddenParts"));
    SceneObject* hook = Rt().Find("Hook");
    ASSERT_NE(hook, nullptr);
    for (int i = 0; i < 3; ++i) {
        hook->SetPosition(hook->Position() + Vec3(0.1f, 0, 0));
        Steps(1);
    }
    const std::uint64_t heapCalls = engine::GetBlockPoolStats().heapCalls;
    for (SceneObject* part : parts) part->SetActive(true);
    Steps(3);
    EXPECT_EQ(engine::GetBlockPoolStats().heapCalls, heapCalls);
    EXPECT_EQ(World().StepCount(), 6u);
}

// A collider keeps the shape it had before for when it comes back: switching meshes and
// between hull and triangles must still give the shape it has now.
TEST_F(PhysicsMemoryTest, AMeshColliderSwitchedBetweenMeshesAndItsHullMeetsTheShapeItHasNow) {
    const auto small = engine::Mesh::Box(Vec3(1));
    SceneObject* shell = nullptr;
    engine::MeshCollider* collider = nullptr;
    Build([&](engine::Runtime& rt) {
        shell = &rt.CreateObject("Shell");
        collider = &shell->AddComponent<engine::MeshCollider>();
        collider->SetMesh(small);
        shell->AddComponent<RigidBody>().SetKinematic(true);
    });
    const auto top = [&] {
        engine::RaycastHit hit;
        EXPECT_TRUE(World().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, 100.0f, ~0, false));
        return hit.point.y;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        collider->SetMesh(small);
        collider->SetConvex(i % 2 == 1);
        Steps(1);
        EXPECT_NEAR(top(), 0.5f, 0.06f);
        // A new mesh of another size each round, perhaps made where the last one was freed.
        const float size = 3.0f + static_cast<float>(i);
        collider->SetMesh(engine::Mesh::Box(Vec3(size)));
        Steps(1);
        EXPECT_NEAR(top(), size / 2.0f, 0.06f);
    }
}

}  // namespace
}  // namespace physics_test
