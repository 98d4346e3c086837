/*
 * Checks ray casts against colliders in a live scene: which one is hit, how far away, and what the
 * hit record names. Three tables drive most of it: rays along a fixed row of boxes, collider
 * shapes under scale and rotation, and texture coordinates on a plane mesh. Each case builds its
 * objects, casts, and compares with distances worked out by hand. No test steps frames before its
 * first cast, so queries must see objects as they were just built or moved.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Mesh.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace {

using engine::Physics;
using engine::RaycastHit;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using physics_test::Body;
using physics_test::PhysicsScene;

// A row of targets along +x: a solid box at x = 5 on the default layer, a trigger at x = 10,
// a box on layer 8 at x = 15 and one on the ignore-ray-cast layer at x = 20.
class RaycastTest : public PhysicsScene {
protected:
    void SetUp() override {
        Box("Near", Vec3(5, 0, 0), Vec3(1));
        Box("Trigger", Vec3(10, 0, 0), Vec3(1), true);
        Box("Layered", Vec3(15, 0, 0), Vec3(1)).SetLayer(8);
        Box("Ignored", Vec3(20, 0, 0), Vec3(1)).SetLayer(engine::kIgnoreRaycastLayer);
    }
};

struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    int layerMask;
    bool hitTriggers;
    const char* expected;  // object hit, or null
    // Measured in world units along the normalized direction; unused when expected is null.
    float distance;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayCases : public RaycastTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, NearestMatchingColliderWithinReach) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool got =
        Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.layerMask, c.hitTriggers);
    // Leaving here also keeps the zero direction away from the glm::normalize calls below, which
    // would give NaN for it.
    if (c.expected == nullptr) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->Owner().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The hit point has to agree with the distance: for direction (7, 0, 0) and distance 4.5 it is
    // (4.5, 0, 0), not 31.5 along x.
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)),
                0.0f, 1e-3f);
    // The rays that hit run along +x and meet box faces square on, so the outward normal is
    // exactly opposite to the ray.
    EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.direction)), -1.0f, 1e-4f);
    // Nothing in the row has a rigid body, so the hit's object is the collider's own. With a body
    // it is the body's object, as the car test below shows.
    EXPECT_FALSE(hit.rigidBody);
    EXPECT_EQ(hit.object.Get(), &hit.collider->Owner());
}

constexpr float kFar = engine::kUnlimitedDistance;
// All bits set, so even the ignore-ray-cast layer is included, which kDefault leaves out.
constexpr int kAll = ~0;
constexpr int kDefault = engine::kDefaultRaycastLayers;

// The boxes are 1 wide, so each near face lies 0.5 before its centre. From x = 0 the box at 5 is
// met at 4.5, and a reach of 4.4 falls short. From x = 5 the ray starts inside that box, skips it
// and meets the trigger at 9.5, again 4.5 away. From x = 6, leaving out triggers or layer 0 passes
// the trigger by, and the next face is at 14.5, a distance of 8.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayCases,
    testing::Values(
        RayCase{"HitsTheNearest", Vec3(0), Vec3(1, 0, 0), kFar, kDefault, true, "Near", 4.5f},
        RayCase{"DirectionNeedNotBeUnit", Vec3(0), Vec3(7, 0, 0), kFar, kDefault, true, "Near",
                4.5f},
        RayCase{"MissesSideways", Vec3(0), Vec3(0, 0, 1), kFar, kDefault, true, nullptr, 0},
        RayCase{"StopsShortOfReach", Vec3(0), Vec3(1, 0, 0), 4.4f, kDefault, true, nullptr, 0},
        RayCase{"StartsInsideAndLeavesIt", Vec3(5, 0, 0), Vec3(1, 0, 0), kFar, kDefault, true,
                "Trigger", 4.5f},
        RayCase{"TriggersCanBeLeftOut", Vec3(6, 0, 0), Vec3(1, 0, 0), kFar, kDefault, false,
                "Layered", 8.5f},
        RayCase{"LayerMaskLeavesLayersOut", Vec3(6, 0, 0), Vec3(1, 0, 0), kFar, ~(1 << 0), true,
                "Layered", 8.5f},
        RayCase{"OnlyLayerEight", Vec3(0), Vec3(1, 0, 0), kFar, 1 << 8, true, "Layered", 14.5f},
        RayCase{"IgnoreRaycastLayerOutByDefault", Vec3(16, 0, 0), Vec3(1, 0, 0), kFar, kDefault,
                true, nullptr, 0},
        RayCase{"IgnoreRaycastLayerWhenAskedFor", Vec3(16, 0, 0), Vec3(1, 0, 0), kFar, kAll, true,
                "Ignored", 3.5f},
        RayCase{"ZeroDirectionHitsNothing", Vec3(0), Vec3(0), kFar, kAll, true, nullptr, 0},
        RayCase{"FromFarAway", Vec3(-1000, 0, 0), Vec3(1, 0, 0), kFar, kDefault, true, "Near",
                1004.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, SeesObjectsMovedThisFrameWithoutAStep) {
    SceneObject* near = Rt().Find("Near");
    // Moved to x = 3, the near face is at 2.5. Tripling the x scale then widens the box to 3,
    // which brings the face to 3 - 1.5 = 1.5. Once the box is inactive, the trigger behind it is
    // the nearest hit.
    near->SetPosition(Vec3(3, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    near->SetLocalScale(Vec3(3, 1, 1));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    near->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Trigger");
}

TEST_F(RaycastTest, HitOnABodysChildNamesTheBodyAndReadsAbsentOnceDestroyed) {
    SceneObject& car = Box("Car", Vec3(0, 10, 0), Vec3(1), false, Body::Kinematic);
    // The door has a collider but no body of its own, so it belongs to the car's body. It sits at
    // world z = 3, ten units below the car.
    Box("Door", Vec3(0, 0, 3), Vec3(1), false, Body::None, &car);
    RaycastHit hit;
    // This ray meets the car's face at z = -0.5. The next one starts beside the car and goes
    // straight down onto the door.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, -10), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Car");
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 3), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Door");
    EXPECT_EQ(hit.rigidBody.Get(), car.GetComponent<engine::RigidBody>());
    EXPECT_EQ(hit.object.Get(), &car);
    Rt().Destroy(car);
    // The frame has to run for the destroy to complete. The handles in hit then read as absent
    // instead of dangling; the car reference itself must not be used any more.
    Steps(1);
    EXPECT_FALSE(hit.collider);
    EXPECT_FALSE(hit.object);
}

struct ShapeCase {
    const char* name;
    // Adds the collider to an object whose scale and rotation are already set.
    std::function<void(SceneObject&)> make;
    Vec3 scale;
    Vec3 euler;
    float distance;  // from x = -10 to the surface, along +x
    float tolerance;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ColliderShapes : public PhysicsScene, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ColliderShapes, FollowTheirParametersAndTheirObjectsScaleAndTurn) {
    Build([&](engine::Runtime& rt) {
        SceneObject& o = rt.CreateObject("Shape");
        o.SetLocalScale(GetParam().scale);
        o.SetEulerAngles(GetParam().euler);
        GetParam().make(o);
    });
    RaycastHit hit;
    // The ray runs along the x axis, so a surface at x = s is hit at distance s + 10.
    ASSERT_TRUE(Physics::Raycast(Vec3(-10, 0, 0), Vec3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, GetParam().distance, GetParam().tolerance);
}

void MakeBox(SceneObject& o, const Vec3& center, const Vec3& size) {
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.SetCenter(center);
    c.SetSize(size);
}

// Direction 0 lies along x and 1 along y. The height is measured from tip to tip, caps included.
void MakeCapsule(SceneObject& o, int direction, float radius, float height) {
    auto& c = o.AddComponent<engine::CapsuleCollider>();
    c.SetDirection(direction);
    c.SetRadius(radius);
    c.SetHeight(height);
}

// Each distance is 10 minus the shape's half extent along x. The turned box shows its 1-wide side,
// giving 9.5. The sphere's radius of 0.5 grows by the largest scale, 3, to 1.5, giving 8.5. A
// capsule of height 4 along x reaches 2, giving 8, while one of height 0.2 cannot be shorter than
// its two caps and stays a ball of radius 0.5. The mesh 2 wide at scale 1.5 reaches 1.5, giving
// 8.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColliderShapes,
    testing::Values(
        ShapeCase{"ScaledBox", [](SceneObject& o) { MakeBox(o, Vec3(0), Vec3(1)); }, Vec3(2, 1, 1),
                  Vec3(0), 9.0f, 1e-3f},
        // The centre scales too: the box spans x = 1 .. 3.
        ShapeCase{"BoxCentreScalesToo", [](SceneObject& o) { MakeBox(o, Vec3(1, 0, 0), Vec3(1)); },
                  Vec3(2, 1, 1), Vec3(0), 11.0f, 1e-3f},
        ShapeCase{"TurnedBox", [](SceneObject& o) { MakeBox(o, Vec3(0), Vec3(4, 1, 1)); }, Vec3(1),
                  Vec3(0, 90, 0), 9.5f, 1e-3f},
        ShapeCase{"SphereTakesTheLargestScale",
                  [](SceneObject& o) { o.AddComponent<engine::SphereCollider>(); }, Vec3(1, 3, 1),
                  Vec3(0), 8.5f, 1e-3f},
        ShapeCase{"CapsuleAlongX", [](SceneObject& o) { MakeCapsule(o, 0, 0.5f, 4); }, Vec3(1),
                  Vec3(0), 8.0f, 1e-3f},
        ShapeCase{"CapsuleAlongY", [](SceneObject& o) { MakeCapsule(o, 1, 0.5f, 4); }, Vec3(1),
                  Vec3(0), 9.5f, 1e-3f},
        ShapeCase{"ShortCapsuleIsABall", [](SceneObject& o) { MakeCapsule(o, 0, 0.5f, 0.2f); },
                  Vec3(1), Vec3(0), 9.5f, 1e-3f},
        ShapeCase{"ScaledCapsuleAlongX", [](SceneObject& o) { MakeCapsule(o, 0, 0.5f, 2); },
                  Vec3(2, 1, 1), Vec3(0), 8.0f, 1e-3f},
        // Bullet pads a convex hull with its collision margin.
        ShapeCase{"ConvexHull",
                  [](SceneObject& o) {
                      auto& c = o.AddComponent<engine::MeshCollider>();
                      c.SetMesh(engine::Mesh::Box(Vec3(2)));
                      c.SetConvex(true);
                  },
                  Vec3(1), Vec3(0), 9.0f, 0.05f},
        ShapeCase{"TriangleMesh",
                  [](SceneObject& o) {
                      o.AddComponent<engine::MeshCollider>().SetMesh(engine::Mesh::Box(Vec3(2)));
                  },
                  Vec3(1.5f), Vec3(0), 8.5f, 1e-3f}),
    [](const auto& info) { return std::string(info.param.name); });

struct UvCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
    Vec3 worldPoint;  // on the plane
    Vec2 uv;
};

void PrintTo(const UvCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshUv : public PhysicsScene, public testing::WithParamInterface<UvCase> {};

TEST_P(MeshUv, TextureCoordinateOfTheTriangleHit) {
    const UvCase& c = GetParam();
    SceneObject* canvas = nullptr;
    Build([&](engine::Runtime& rt) {
        canvas = &rt.CreateObject("Canvas");
        canvas->SetPosition(c.position);
        canvas->SetEulerAngles(c.euler);
        canvas->SetLocalScale(c.scale);
        // 4 by 4 units, uv 0..1 from corner (-2, -2) to (2, 2), in 8 by 8 triangle pairs.
        canvas->AddComponent<engine::MeshCollider>().SetMesh(engine::Mesh::Plane(4, 4, 8));
    });
    // Casting along the plane's own normal lets the same check serve the turned and upright cases.
    const Vec3 up = canvas->Up();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.worldPoint + up * 3.0f, -up, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    // 8 by 8 cells of two triangles make 128, so valid indices run from 0 to 127.
    EXPECT_LT(hit.triangleIndex, 128);
    // The plane is one-sided: from below a ray passes through it.
    EXPECT_FALSE(Physics::Raycast(c.worldPoint - up * 3.0f, up, hit));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshUv,
    testing::Values(
        UvCase{"Centre", Vec3(0), Vec3(0), Vec3(1), Vec3(0), Vec2(0.5f, 0.5f)},
        UvCase{"Corner", Vec3(0), Vec3(0), Vec3(1), Vec3(-1.9f, 0, -1.9f), Vec2(0.025f, 0.025f)},
        UvCase{"InsideATriangle", Vec3(0), Vec3(0), Vec3(1), Vec3(0.3f, 0, -1.1f),
               Vec2(0.575f, 0.225f)},
        UvCase{"Moved", Vec3(10, 2, -3), Vec3(0), Vec3(1), Vec3(11, 2, -3), Vec2(0.75f, 0.5f)},
        UvCase{"Scaled", Vec3(0), Vec3(0), Vec3(2, 1, 0.5f), Vec3(2, 0, 0.5f), Vec2(0.75f, 0.75f)},
        UvCase{"Turned", Vec3(0), Vec3(0, 90, 0), Vec3(1), Vec3(1, 0, 0), Vec2(0.5f, 0.75f)},
        UvCase{"StandingUp", Vec3(0, 5, 0), Vec3(-90, 0, 0), Vec3(1), Vec3(0, 6, 0),
               Vec2(0.5f, 0.75f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
