#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsMemory.h"

namespace engine {
namespace physics_detail {

// Each collider is one collision object of its own, so contacts and ray hits name it directly.
// A rigid body is one more object: a compound of its solid colliders' shapes, which alone takes
// part in collisions between bodies; its colliders' own objects then only meet triggers and
// rays. Roles are broadphase groups; the pair filter below decides which roles meet.
enum Role : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kBody = 1 << 2,
    kBodyProxy = 1 << 3,
    kBodyTrigger = 1 << 4,
};
constexpr int kColliderRoles = kStaticSolid | kStaticTrigger | kBodyProxy | kBodyTrigger;

int MaskOf(int role) {
    switch (role) {
        case kStaticSolid:
            return kBody | kBodyTrigger;
        case kStaticTrigger:
            return kBodyProxy | kBodyTrigger;
        case kBody:
            return kStaticSolid | kBody;
        case kBodyProxy:
            return kStaticTrigger | kBodyTrigger;
        case kBodyTrigger:
            return kStaticSolid | kStaticTrigger | kBodyProxy | kBodyTrigger;
        default:
            return 0;
    }
}

struct BodyEntry;

// A dynamic body whose island has moved slower than this for two seconds sleeps: it is left out
// of the simulation's steps until something wakes it (see RigidBody). Low enough that a part
// still sliding or rocking stays awake.
constexpr btScalar kSleepLinearSpeed = 0.05f;   // metres per second
constexpr btScalar kSleepAngularSpeed = 0.1f;  // radians per second

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

// What a collider's shape was built from: a shape built from the same is the same shape.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    bool convex = false;
    Vec3 scale{0, 0, 0};
    Vec3 size{0, 0, 0};  // box size; radius, height, direction of a capsule; radius of a sphere
    // Held, not only named: a mesh freed and another made at its address must not look the same.
    AssetRef<Mesh> mesh;
    std::uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

// A collider's shape with the triangle data a mesh shape points into.
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    PoolVector<btScalar> meshVertices;  // scaled to the collider's world scale
    PoolVector<int> meshIndices;
    ShapeKey key;

    btCollisionShape* get() const { return shape.get(); }
    explicit operator bool() const { return shape != nullptr; }
};

// The world's records come from the physics pool, so that colliders, bodies and joints coming
// and going on event frames reuse memory.
struct ColliderEntry : PoolAllocated {
    Collider* collider = nullptr;
    BodyEntry* body = nullptr;
    int role = 0;
    ShapeData shape;
    // The shape it had before, kept while it may come back: a mesh collider switched between
    // its hull and its triangles (a body picked up and set down) swaps them without a rebuild.
    ShapeData spare;
    btCollisionObject object;
    bool inWorld = false;
    btTransform pose = btTransform::getIdentity();         // world pose of the shape
    btTransform localInBody = btTransform::getIdentity();  // pose relative to its body
    Vec3 scale{1, 1, 1};                                   // world scale the shape was built at
    std::uint64_t transformVersion = 0;
    std::uint64_t meshVersion = 0;
    int compoundIndex = -1;  // child of its body's compound, or -1
    bool shapeDirty = true;
    bool attachDirty = true;
    bool reportedConcave = false;
};

struct BodyEntry : PoolAllocated {
    RigidBody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    PoolVector<ColliderEntry*> colliders;
    std::uint64_t transformVersion = 0;
    bool dirty = true;
    bool inWorld = false;
    bool dynamic = false;  // as last built
    bool awake = true;     // as its colliders' objects last followed it
};

struct JointEntry : PoolAllocated {
    PhysicsJoint* joint = nullptr;
    std::unique_ptr<btPoint2PointConstraint> constraint;
    BodyEntry* own = nullptr;
    BodyEntry* connected = nullptr;
    std::uint64_t anchorVersion = 0;  // of the joint's object when its anchor was placed
    bool dirty = true;
};

}  // namespace physics_detail

using namespace physics_detail;

namespace {

// Wakes a sleeping dynamic body (null and kinematic bodies are left alone).
void Wake(BodyEntry* b) {
    if (b == nullptr || !b->inWorld || !b->dynamic) return;
    b->body->activate(true);
    if (b->awake) return;
    b->awake = true;
    for (ColliderEntry* e : b->colliders) {
        if (e->inWorld) e->object.forceActivationState(ACTIVE_TAG);
    }
}

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

btTransform PoseOf(const SceneObject& o) {
    return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr btScalar eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    for (int r = 0; r < 3; ++r) {
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > eps * eps) return false;
    }
    return true;
}

bool NearlyEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    return std::max({d.x, d.y, d.z}) <= 1e-5f * std::max(1.0f, glm::length(a));
}

template <class T>
T* Resolve(Handle h) {
    return static_cast<T*>(Object::Resolve(h));
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int r0 = o0->getUserIndex();
        const int r1 = o1->getUserIndex();
        const BodyEntry* b0 = r0 == kBody
                                  ? static_cast<const BodyEntry*>(o0->getUserPointer())
                                  : static_cast<const ColliderEntry*>(o0->getUserPointer())->body;
        const BodyEntry* b1 = r1 == kBody
                                  ? static_cast<const BodyEntry*>(o1->getUserPointer())
                                  : static_cast<const ColliderEntry*>(o1->getUserPointer())->body;
        // Colliders of one body never meet each other.
        if (b0 != nullptr && b0 == b1) return false;
        // Solid contacts matter only when something there moves under the simulation.
        if ((r0 == kBody || r0 == kStaticSolid) && (r1 == kBody || r1 == kStaticSolid)) {
            return (r0 == kBody && b0->dynamic) || (r1 == kBody && b1->dynamic);
        }
        return true;
    }
};

struct TriggerPair {
    Handle a;  // the collider with the smaller handle
    Handle b;
    Handle bodyA;  // their rigid bodies when the contact was seen
    Handle bodyB;
    bool entered = true;

    static bool Less(const Handle& x, const Handle& y) {
        return x.index != y.index ? x.index < y.index : x.generation < y.generation;
    }
    bool operator<(const TriggerPair& o) const {
        if (a != o.a) return Less(a, o.a);
        return Less(b, o.b);
    }
    bool SameColliders(const TriggerPair& o) const { return a == o.a && b == o.b; }
    bool Names(const Handle& h) const { return a == h || b == h; }
};

// Ray test over collider objects: layer mask, triggers, and the triangle index of the hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int mask, bool triggers)
        : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {
        m_collisionFilterGroup = kColliderRoles;
        m_collisionFilterMask = kColliderRoles;
        // One-sided triangles: a ray from inside a closed mesh leaves it without a hit, as a
        // ray from inside a convex shape does. The GJK cast is exact where the default
        // sub-simplex cast stops up to a few millimetres inside curved shapes.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((proxy->m_collisionFilterGroup & kColliderRoles) == 0) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
        if (!hitTriggers && e->collider->IsTrigger()) return false;
        const int layer = e->collider->Owner().Layer();
        return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Only called for hits nearer than the nearest so far.
        triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }

    int layerMask;
    bool hitTriggers;
    int triangle = -1;
};

// Walks the broadphase along a ray as the world's own ray test does, but meets a box with the
// exact slab test: the general convex cast costs a microsecond or more a box (a lifter's ray
// crosses several every frame) and stops short of the face by up to a millimetre. Every other
// shape goes through the world's own test of one object.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& rayFrom, const btVector3& rayTo, RayCallback& callback)
        : from(rayFrom), to(rayTo), cb(callback) {
        fromPose.setIdentity();
        fromPose.setOrigin(from);
        toPose.setIdentity();
        toPose.setOrigin(to);
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0) ? 1u : 0u;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            HitBox(*object, *static_cast<const btBoxShape*>(shape));
        } else {
            btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape,
                                            object->getWorldTransform(), cb);
        }
        return true;
    }

    // Enters the box where the ray has crossed into all three slabs; a ray that starts inside
    // leaves it without a hit, as it leaves any other solid shape.
    void HitBox(const btCollisionObject& object, const btBoxShape& box) {
        const btTransform& pose = object.getWorldTransform();
        const btVector3 start = pose.invXform(from);
        const btVector3 delta = pose.getBasis().transpose() * (to - from);
        const btVector3 half = box.getHalfExtentsWithMargin();
        btScalar enter = 0;
        btScalar leave = 1;
        int face = -1;
        for (int i = 0; i < 3; ++i) {
            if (delta[i] == btScalar(0)) {
                if (start[i] < -half[i] || start[i] > half[i]) return;
                continue;
            }
            btScalar near = (-half[i] - start[i]) / delta[i];
            btScalar far = (half[i] - start[i]) / delta[i];
            if (near > far) std::swap(near, far);
            if (near > enter) {
                enter = near;
                face = i;
            }
            leave = std::min(leave, far);
            if (enter > leave) return;
        }
        if (face < 0 || enter >= cb.m_closestHitFraction) return;
        btVector3 normal(0, 0, 0);
        normal[face] = delta[face] > btScalar(0) ? btScalar(-1) : btScalar(1);
        btCollisionWorld::LocalRayResult result(&object, nullptr, pose.getBasis() * normal, enter);
        cb.addSingleResult(result, true);
    }

    btVector3 from;
    btVector3 to;
    btTransform fromPose;
    btTransform toPose;
    RayCallback& cb;
};

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Stands in for the compound of a body without solid colliders, which collides with nothing.
    btEmptyShape emptyShape;

    PoolVector<std::unique_ptr<ColliderEntry>> colliders;
    PoolVector<std::unique_ptr<BodyEntry>> bodies;
    PoolVector<std::unique_ptr<JointEntry>> joints;
    // Shapes replaced during a refresh, freed at its end once no compound points at them.
    PoolVector<ShapeData> retired;
    PoolVector<TriggerPair> lastPairs;
    PoolVector<TriggerPair> currentPairs;
    bool attachDirty = true;
    const Runtime* runtime = nullptr;
    std::uint64_t parentChanges = 0;  // the runtime's count when colliders last found bodies

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Twice the default iterations, with the joints' stiff drift correction, keep a part
        // swinging fast on a joint within about 1 % of its length; the defaults let it stretch
        // by 7 %.
        world.getSolverInfo().m_numIterations = 20;
        // Only awake objects get their bounds recomputed each step; static colliders sleep.
        world.setForceUpdateAllAabbs(false);
        lastPairs.reserve(64);
        currentPairs.reserve(64);
    }

    ~Impl() {
        // Everything must leave the world before the world goes.
        for (auto& j : joints) {
            if (j->constraint) world.removeConstraint(j->constraint.get());
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
        }
        for (auto& c : colliders) {
            if (c->inWorld) world.removeCollisionObject(&c->object);
        }
    }

    void Refresh();
    void SyncBody(BodyEntry& b);
    void SyncCollider(ColliderEntry& e);
    void BuildShape(ColliderEntry& e);
    static void MakeShape(const Collider& c, const ShapeKey& key, ShapeData& out);
    void Readd(ColliderEntry& e);
    void RebuildBody(BodyEntry& b);
    void RebuildJoint(JointEntry& j);
    void DropConstraintsOf(const BodyEntry& b);
    void Detach(ColliderEntry& e);
    void WakeAround(const btCollisionObject& object);
    void WriteBack();
    void ScanTriggers();
    void Deliver();
};

// ---------------------------------------------------------------------------------------------
// Keeping the simulation in step with the scene

void PhysicsWorld::Impl::Refresh() {
    if (const std::uint64_t n = runtime->ParentChangeCount(); n != parentChanges) {
        parentChanges = n;
        attachDirty = true;
    }
    if (attachDirty) {
        for (auto& e : colliders) e->attachDirty = true;
        for (auto& j : joints) j->dirty = true;
        attachDirty = false;
    }
    for (auto& b : bodies) SyncBody(*b);
    for (auto& e : colliders) SyncCollider(*e);
    for (auto& b : bodies) {
        if (b->dirty) RebuildBody(*b);
    }
    for (auto& j : joints) {
        if (j->dirty) {
            RebuildJoint(*j);
        } else if (j->constraint) {
            // A body held by a joint stays awake: the joint's other side (a hook, a grip) may
            // move at any step, and letting go of it must find the body falling.
            Wake(j->own);
            Wake(j->connected);
            // The anchor follows the joint's object, also where that object moves on its own
            // body (a hook on a turning arm) or holds the part to a point of the world.
            const SceneObject& o = j->joint->Owner();
            if (o.TransformVersion() != j->anchorVersion) {
                j->anchorVersion = o.TransformVersion();
                const btVector3 anchor = ToBt(o.TransformPoint(j->joint->Anchor()));
                if (j->own == nullptr) {
                    j->constraint->setPivotB(anchor);
                } else {
                    j->constraint->setPivotA(PoseOf(j->own->rb->Owner()).invXform(anchor));
                }
            }
        }
    }
    retired.clear();
}

void PhysicsWorld::Impl::SyncBody(BodyEntry& b) {
    const SceneObject& o = b.rb->Owner();
    const std::uint64_t v = o.TransformVersion();
    if (v == b.transformVersion) return;
    b.transformVersion = v;
    if (!b.inWorld) return;  // the rebuild places it
    const btTransform pose = PoseOf(o);
    b.body->setWorldTransform(pose);
    // A dynamic body is teleported; a kinematic one moves, and the simulation derives its
    // velocity from the last step's pose, so dynamic bodies it pushes get that velocity.
    if (b.dynamic) {
        b.body->setInterpolationWorldTransform(pose);
        Wake(&b);
    }
    world.updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
    if (e.body == nullptr) return;
    std::erase(e.body->colliders, &e);
    e.body->dirty = true;
    e.body = nullptr;
    e.compoundIndex = -1;
}

void PhysicsWorld::Impl::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.collider;
    const SceneObject& o = c.Owner();
    const std::uint64_t v = o.TransformVersion();
    const bool moved = v != e.transformVersion;
    // Most colliders are scenery that never moves or changes: one comparison each per step.
    // A mesh's triangles may change under it without a word, so mesh colliders look further.
    if (!moved && !e.attachDirty && !e.shapeDirty && c.Shape() != ColliderShape::Mesh) return;
    bool readd = false;

    if (e.attachDirty) {
        // Looked up again only when bodies come or go or an object changes parent (Refresh
        // marks every collider then), not each time the collider moves.
        RigidBody* rb = RigidBody::Nearest(o);
        BodyEntry* body = rb != nullptr ? rb->entry_ : nullptr;
        if (body != e.body) {
            Detach(e);
            if (body != nullptr) {
                e.body = body;
                body->colliders.push_back(&e);
                body->dirty = true;
            }
            readd = true;
        }
        e.attachDirty = false;
    }
    const int role = e.body == nullptr ? (c.IsTrigger() ? kStaticTrigger : kStaticSolid)
                                       : (c.IsTrigger() ? kBodyTrigger : kBodyProxy);
    if (role != e.role) {
        if (e.body != nullptr) e.body->dirty = true;  // compound membership changes
        e.role = role;
        readd = true;
    }
    if (c.Shape() == ColliderShape::Mesh) {
        const auto& mesh = static_cast<const MeshCollider&>(c).GetMesh();
        const std::uint64_t mv = mesh ? mesh->Version() : 0;
        if (mv != e.meshVersion) e.shapeDirty = true;
    }
    if (moved) {
        e.transformVersion = v;
        Vec3 center(0);
        switch (c.Shape()) {
            case ColliderShape::Box:
                center = static_cast<const BoxCollider&>(c).Center();
                break;
            case ColliderShape::Sphere:
                center = static_cast<const SphereCollider&>(c).Center();
                break;
            case ColliderShape::Capsule:
                center = static_cast<const CapsuleCollider&>(c).Center();
                break;
            case ColliderShape::Mesh:
                break;
        }
        const Mat4 m = o.LocalToWorld();
        const Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        if (!NearlyEqual(scale, e.scale)) {
            e.scale = scale;
            e.shapeDirty = true;
        }
        e.pose = btTransform(ToBt(o.Rotation()), ToBt(Vec3(m * Vec4(center, 1.0f))));
        if (e.body != nullptr) {
            const btTransform local = PoseOf(e.body->rb->Owner()).inverseTimes(e.pose);
            if (!NearlyEqual(local, e.localInBody)) {
                e.localInBody = local;
                if (!e.body->dirty && e.compoundIndex >= 0) {
                    e.body->compound->updateChildTransform(e.compoundIndex, local, true);
                }
                Wake(e.body);
            }
        }
    }
    if (e.shapeDirty) {
        BuildShape(e);
        if (e.body != nullptr) e.body->dirty = true;
        readd = true;
    }
    if (readd) {
        Readd(e);
    } else if (moved && e.inWorld) {
        // Scenery moved by the game (a gate, a platform) wakes what rests on it or against it,
        // where it was and where it goes.
        const bool fixed = e.role == kStaticSolid || e.role == kStaticTrigger;
        if (fixed) WakeAround(e.object);
        e.object.setWorldTransform(e.pose);
        world.updateSingleAabb(&e.object);
        if (fixed) WakeAround(e.object);
    }
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    lo -= slack;
    hi += slack;
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld || !b.dynamic || b.body->isActive()) continue;
        btVector3 blo, bhi;
        b.body->getAabb(blo, bhi);
        if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) Wake(&b);
    }
}

namespace {

ShapeKey KeyOf(const Collider& c, const Vec3& scale) {
    ShapeKey k;
    k.kind = c.Shape();
    k.scale = scale;
    switch (c.Shape()) {
        case ColliderShape::Box:
            k.size = static_cast<const BoxCollider&>(c).Size();
            break;
        case ColliderShape::Sphere:
            k.size = Vec3(static_cast<const SphereCollider&>(c).Radius(), 0, 0);
            break;
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            k.size = Vec3(cap.Radius(), cap.Height(), static_cast<float>(cap.Direction()));
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(c);
            k.convex = mc.Convex();
            k.mesh = mc.GetMesh();
            k.meshVersion = k.mesh ? k.mesh.Get()->Version() : 0;
            break;
        }
    }
    return k;
}

}  // namespace

void PhysicsWorld::Impl::BuildShape(ColliderEntry& e) {
    e.shapeDirty = false;
    const ShapeKey key = KeyOf(*e.collider, e.scale);
    e.meshVersion = key.meshVersion;
    if (e.shape && e.shape.key == key) return;
    ShapeData old = std::move(e.shape);
    e.shape = ShapeData{};
    if (e.spare && e.spare.key == key) {
        e.shape = std::move(e.spare);
    } else {
        MakeShape(*e.collider, key, e.shape);
        // Triangles cannot ride a moving body: a body that carries a triangle mesh is given
        // its hull when it is picked up. Built now, with the scene, the hull waits as the
        // spare, and picking the body up changes no memory.
        ShapeKey hull = key;
        hull.convex = true;
        if (e.shape && key.kind == ColliderShape::Mesh && !key.convex && e.body != nullptr &&
            !(e.spare && e.spare.key == hull)) {
            if (e.spare) retired.push_back(std::move(e.spare));
            e.spare = ShapeData{};
            MakeShape(*e.collider, hull, e.spare);
        }
    }
    if (old) {
        // The compound of its body may still point at the old shape until the body is rebuilt
        // later in this refresh; kept as the spare, or retired until then.
        if (e.spare) retired.push_back(std::move(e.spare));
        e.spare = std::move(old);
    }
}

void PhysicsWorld::Impl::MakeShape(const Collider& c, const ShapeKey& key, ShapeData& out) {
    const Vec3 s = key.scale;
    out.key = key;
    switch (c.Shape()) {
        case ColliderShape::Box: {
            const Vec3 half = glm::max(
                glm::abs(static_cast<const BoxCollider&>(c).Size()) * s * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside a box; keep it thinner than the box.
            box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z})));
            out.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere: {
            const float r = std::abs(static_cast<const SphereCollider&>(c).Radius()) *
                            std::max({s.x, s.y, s.z});
            out.shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = cap.Direction();
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(std::abs(cap.Radius()) * across, 1e-4f);
            const float length = std::max(std::abs(cap.Height()) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0) {
                out.shape = std::make_unique<btCapsuleShapeX>(r, length);
            } else if (axis == 2) {
                out.shape = std::make_unique<btCapsuleShapeZ>(r, length);
            } else {
                out.shape = std::make_unique<btCapsuleShape>(r, length);
            }
            break;
        }
        case ColliderShape::Mesh: {
            const Mesh* mesh = key.mesh.Get();
            if (mesh == nullptr || mesh->TriangleCount() == 0) break;
            const auto& verts = mesh->Vertices();
            const auto& tris = mesh->Triangles();
            for (std::uint32_t i : tris) {
                if (i >= verts.size()) {
                    Log::Error("mesh collider on \"" + c.Owner().Path() + "\": mesh \"" +
                               mesh->name + "\" has a triangle index past its vertices");
                    return;
                }
            }
            if (key.convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : verts) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                out.shape = std::move(hull);
                break;
            }
            auto array = std::make_unique<btTriangleIndexVertexArray>();
            PoolVector<btScalar> vertices;
            vertices.reserve(verts.size() * 3);
            for (const Vec3& v : verts) {
                vertices.insert(vertices.end(), {v.x * s.x, v.y * s.y, v.z * s.z});
            }
            PoolVector<int> indices(tris.begin(), tris.end());
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(tris.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(verts.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
            part.m_vertexStride = 3 * sizeof(btScalar);
            array->addIndexedMesh(part, PHY_INTEGER);
            out.shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
            out.meshVertices = std::move(vertices);
            out.meshIndices = std::move(indices);
            out.meshArray = std::move(array);
            break;
        }
    }
}

void PhysicsWorld::Impl::Readd(ColliderEntry& e) {
    if (e.inWorld) {
        if (e.object.getUserIndex() == kStaticSolid) WakeAround(e.object);
        world.removeCollisionObject(&e.object);
        e.inWorld = false;
    }
    if (!e.shape) return;  // an empty mesh: nothing to collide with
    e.object.setCollisionShape(e.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.role != kStaticSolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object.setCollisionFlags(flags);
    // A collider without a body sleeps: the world then leaves its bounds alone each step (they
    // change only when it moves, and SyncCollider updates them then), while a pair with it is
    // still tested, since the other side is awake. The colliders of bodies stay awake, so that
    // two of them still meet each other and static triggers.
    const bool fixed = e.role == kStaticSolid || e.role == kStaticTrigger;
    e.object.forceActivationState(fixed ? ISLAND_SLEEPING : ACTIVE_TAG);
    // A body's colliders follow it to sleep from the next write-back.
    if (e.body != nullptr) e.body->awake = true;
    e.object.setUserPointer(&e);
    e.object.setUserIndex(e.role);
    e.object.setWorldTransform(e.pose);
    world.addCollisionObject(&e.object, e.role, MaskOf(e.role));
    e.inWorld = true;
    if (e.role == kStaticSolid || e.role == kStaticTrigger) WakeAround(e.object);
}

void PhysicsWorld::Impl::DropConstraintsOf(const BodyEntry& b) {
    for (auto& j : joints) {
        if (j->own != &b && j->connected != &b) continue;
        Wake(j->own);
        Wake(j->connected);
        if (j->constraint) world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->own = nullptr;
        j->connected = nullptr;
        j->dirty = true;
    }
}

void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    DropConstraintsOf(b);
    if (b.inWorld) {
        if (b.dynamic) {
            rb.velocity_ = FromBt(body.getLinearVelocity());
            rb.angularVelocity_ = FromBt(body.getAngularVelocity());
        }
        world.removeRigidBody(&body);
        b.inWorld = false;
    }
    b.dynamic = !rb.IsKinematic();
    if (!b.dynamic) {
        // A kinematic body has no velocity of its own; made dynamic again it starts at rest.
        rb.velocity_ = Vec3(0, 0, 0);
        rb.angularVelocity_ = Vec3(0, 0, 0);
    }

    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    for (ColliderEntry* e : b.colliders) {
        e->compoundIndex = -1;
        if (e->role != kBodyProxy || !e->shape) continue;
        if (b.dynamic && e->shape.get()->isConcave()) {
            if (!e->reportedConcave) {
                e->reportedConcave = true;
                Log::Error("mesh collider on \"" + e->collider->Owner().Path() +
                           "\" is not convex: its moving rigid body leaves it out of collisions");
            }
            continue;
        }
        e->reportedConcave = false;
        e->compoundIndex = compound.getNumChildShapes();
        compound.addChildShape(e->localInBody, e->shape.get());
    }
    const bool solid = compound.getNumChildShapes() > 0;
    body.setCollisionShape(solid ? static_cast<btCollisionShape*>(&compound) : &emptyShape);

    if (b.dynamic) {
        const btScalar mass = std::max(rb.Mass(), 1e-4f);
        // Without solid shapes the inertia of a ball of radius 0.5 keeps the body turnable.
        btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
        if (solid) compound.calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT &
                               ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
    }
    body.updateInertiaTensor();
    body.setDamping(std::clamp(rb.LinearDamping(), 0.0f, 1.0f),
                    std::clamp(rb.AngularDamping(), 0.0f, 1.0f));
    body.setFlags(rb.UseGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
    // Kinematic bodies never sleep: they follow their objects, and touching a sleeping body
    // wakes it. A dynamic body starts awake and may sleep once it rests.
    if (b.dynamic) {
        body.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    } else {
        body.forceActivationState(DISABLE_DEACTIVATION);
    }

    const btTransform pose = PoseOf(rb.Owner());
    b.transformVersion = rb.Owner().TransformVersion();
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.dynamic) {
        body.setLinearVelocity(ToBt(rb.velocity_));
        body.setAngularVelocity(ToBt(rb.angularVelocity_));
    } else {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();

    world.addRigidBody(&body, kBody, solid ? MaskOf(kBody) : 0);
    if (!rb.UseGravity()) body.setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.dirty = false;
    // Its colliders' objects wake with it (a kinematic body's never sleep).
    b.awake = true;
    for (ColliderEntry* e : b.colliders) {
        if (e->inWorld) e->object.forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsWorld::Impl::RebuildJoint(JointEntry& j) {
    j.dirty = false;
    Wake(j.own);
    Wake(j.connected);
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.own = nullptr;
    j.connected = nullptr;

    PhysicsJoint& joint = *j.joint;
    RigidBody* connected = joint.ConnectedBody().Get();
    if (connected == nullptr || connected->entry_ == nullptr || !connected->entry_->inWorld) return;
    RigidBody* own = RigidBody::Nearest(joint.Owner());
    if (own == connected) return;
    if (own != nullptr && (own->entry_ == nullptr || !own->entry_->inWorld)) return;

    const SceneObject& jo = joint.Owner();
    const SceneObject& co = connected->Owner();
    const btVector3 pivotInConnected =
        PoseOf(co).invXform(ToBt(co.TransformPoint(joint.ConnectedAnchor())));
    const btVector3 anchorWorld = ToBt(jo.TransformPoint(joint.Anchor()));
    j.connected = connected->entry_;
    // A stiff correction of the joint's drift keeps a hanging part at its pivot; the default
    // lets it sag visibly while it swings.
    constexpr btScalar kJointErp = 0.8f;
    if (own != nullptr) {
        j.own = own->entry_;
        const btVector3 pivotInOwn = PoseOf(own->Owner()).invXform(anchorWorld);
        j.constraint = std::make_unique<btPoint2PointConstraint>(*j.own->body, *j.connected->body,
                                                                 pivotInOwn, pivotInConnected);
        j.constraint->setParam(BT_CONSTRAINT_ERP, kJointErp);
        world.addConstraint(j.constraint.get(), true);
        j.anchorVersion = jo.TransformVersion();
    } else {
        j.constraint =
            std::make_unique<btPoint2PointConstraint>(*j.connected->body, pivotInConnected);
        j.constraint->setPivotB(anchorWorld);
        j.constraint->setParam(BT_CONSTRAINT_ERP, kJointErp);
        j.anchorVersion = jo.TransformVersion();
        world.addConstraint(j.constraint.get(), false);
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld || !b.dynamic) continue;
        // A sleeping body has not moved: its object and colliders are where they were. Its
        // colliders' own objects sleep with it, which spares their bounds and their tests
        // against sleeping scenery; their trigger contacts stand as they were.
        const bool awake = b.body->isActive();
        if (awake != b.awake) {
            b.awake = awake;
            for (ColliderEntry* e : b.colliders) {
                if (e->inWorld) e->object.forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
            }
        }
        if (!awake) continue;
        const btTransform& t = b.body->getWorldTransform();
        SceneObject& o = b.rb->Owner();
        o.SetPosition(FromBt(t.getOrigin()));
        o.SetRotation(FromBt(t.getRotation()));
        b.transformVersion = o.TransformVersion();
        // The body's colliders move with it; their objects moved with the write-back, so their
        // versions are taken as seen.
        for (ColliderEntry* e : b.colliders) {
            e->pose = t * e->localInBody;
            e->transformVersion = e->collider->Owner().TransformVersion();
            if (e->inWorld) {
                e->object.setWorldTransform(e->pose);
                world.updateSingleAabb(&e->object);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Trigger contacts

void PhysicsWorld::Impl::ScanTriggers() {
    currentPairs.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserIndex() == kBody || o1->getUserIndex() == kBody) continue;
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k) {
            touching = m->getContactPoint(k).getDistance() < 0;
        }
        if (!touching) continue;
        const auto* e0 = static_cast<const ColliderEntry*>(o0->getUserPointer());
        const auto* e1 = static_cast<const ColliderEntry*>(o1->getUserPointer());
        TriggerPair p{e0->collider->GetHandle(), e1->collider->GetHandle(),
                      e0->body != nullptr ? e0->body->rb->GetHandle() : Handle{},
                      e1->body != nullptr ? e1->body->rb->GetHandle() : Handle{}};
        if (TriggerPair::Less(p.b, p.a)) {
            std::swap(p.a, p.b);
            std::swap(p.bodyA, p.bodyB);
        }
        currentPairs.push_back(p);
    }
    std::sort(currentPairs.begin(), currentPairs.end());
    currentPairs.erase(
        std::unique(currentPairs.begin(), currentPairs.end(),
                    [](const TriggerPair& x, const TriggerPair& y) { return x.SameColliders(y); }),
        currentPairs.end());
}

namespace {

using TriggerHook = void (Component::*)(Collider&);

void DeliverToObject(SceneObject& o, Collider& other, TriggerHook hook, const char* name) {
    // Index loop: a handler may add components; none are freed before the frame ends.
    for (std::size_t i = 0; i < o.Components().size(); ++i) {
        if (!o.ActiveInHierarchy()) return;
        Component* c = o.Components()[i].get();
        Guarded(c, name, [&] { (c->*hook)(other); });
    }
}

void DeliverToSide(Collider& self, Handle body, Collider& other, TriggerHook hook,
                   const char* name) {
    SceneObject& o = self.Owner();
    DeliverToObject(o, other, hook, name);
    if (auto* rb = Resolve<RigidBody>(body); rb != nullptr && &rb->Owner() != &o) {
        DeliverToObject(rb->Owner(), other, hook, name);
    }
}

// Returns false when the pair was not delivered.
bool DeliverPair(const TriggerPair& p, TriggerHook hook, const char* name, bool needLive) {
    auto* a = Resolve<Collider>(p.a);
    auto* b = Resolve<Collider>(p.b);
    if (a == nullptr || b == nullptr) return false;
    // Enter and stay only while both are still in the world: a handler earlier in this step
    // may have removed one, whose exit then comes next step.
    if (needLive && (!a->IsActiveAndEnabled() || !b->IsActiveAndEnabled())) return false;
    DeliverToSide(*a, p.bodyA, *b, hook, name);
    DeliverToSide(*b, p.bodyB, *a, hook, name);
    return true;
}

}  // namespace

void PhysicsWorld::Impl::Deliver() {
    // Both lists are sorted; handlers never touch them (destroys take effect at frame end).
    const auto& last = lastPairs;
    auto& now = currentPairs;
    for (std::size_t i = 0, k = 0; i < last.size(); ++i) {
        while (k < now.size() && now[k] < last[i]) ++k;
        if (k < now.size() && now[k].SameColliders(last[i])) continue;
        DeliverPair(last[i], &Component::OnTriggerExit, "trigger exit", false);
    }
    for (std::size_t i = 0, k = 0; i < now.size(); ++i) {
        while (k < last.size() && last[k] < now[i]) ++k;
        if (k < last.size() && last[k].SameColliders(now[i])) continue;
        // A contact that never began is not remembered, so it never gets an exit.
        now[i].entered = DeliverPair(now[i], &Component::OnTriggerEnter, "trigger enter", true);
    }
    std::erase_if(now, [](const TriggerPair& p) { return !p.entered; });
    for (const TriggerPair& p : now) {
        DeliverPair(p, &Component::OnTriggerStay, "trigger stay", true);
    }
    lastPairs.swap(currentPairs);
}

// ---------------------------------------------------------------------------------------------
// The system

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>()) {
    impl_->runtime = &runtime;
    // The library allocates from the engine's pool, installed before main; asking keeps the
    // installer in every program that makes a world.
    if (!LibraryUsesPool()) Log::Error("the physics library does not allocate from the pool");
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    if (auto* w = runtime.GetSystem<PhysicsWorld>()) return *w;
    auto world = std::make_unique<PhysicsWorld>(runtime);
    PhysicsWorld& ref = *world;
    runtime.AddSystem(std::move(world));
    return ref;
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& im = *impl_;
    im.Refresh();
    for (auto& b : im.bodies) {
        RigidBody& rb = *b->rb;
        if (rb.pendingForce_ == Vec3(0, 0, 0)) continue;
        if (b->inWorld && b->dynamic) {
            Wake(b.get());
            b->body->applyCentralForce(ToBt(rb.pendingForce_));
        }
        rb.pendingForce_ = Vec3(0, 0, 0);
    }
    // No substeps: one step of exactly dt keeps runs repeatable frame by frame.
    im.world.stepSimulation(dt, 0, dt);
    ++steps_;
    im.WriteBack();
    im.ScanTriggers();
    im.Deliver();
}

void PhysicsWorld::SceneLoaded() {
    // What a collider or a body takes from the pool when it enters the world: its record, its
    // shape, its broadphase proxy and tree node; a body also its simulation body and compound.
    const std::size_t colliders = runtime_.FindComponents<Collider>(true).size();
    const std::size_t bodies = runtime_.FindComponents<RigidBody>(true).size();
    const std::size_t objects = colliders + bodies;
    BlockReserve(sizeof(ColliderEntry), colliders);
    BlockReserve(sizeof(btBoxShape), colliders);
    BlockReserve(sizeof(BodyEntry), bodies);
    BlockReserve(sizeof(btRigidBody), bodies);
    BlockReserve(sizeof(btCompoundShape), bodies);
    BlockReserve(sizeof(btDbvtProxy), objects);
    BlockReserve(sizeof(btDbvtNode), objects);
}

std::size_t PhysicsWorld::TouchingPairCount() const {
    return impl_->lastPairs.size();
}

btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() {
    return impl_->world;
}

Vec3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    // Woken first: the simulation hands the new gravity to awake bodies only.
    for (auto& b : impl_->bodies) Wake(b.get());
    impl_->world.setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies) {
        if (b->inWorld && !b->rb->UseGravity()) b->body->setGravity(btVector3(0, 0, 0));
    }
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, bool hitTriggers) {
    Impl& im = *impl_;
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
    im.Refresh();
    const Vec3 dir = direction / length;
    // An unlimited ray ends just past the far corner of everything in the world, which keeps
    // the hit fraction precise.
    btVector3 lo, hi;
    im.broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 o = ToBt(origin);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                          (corner & 4) ? hi.z() : lo.z());
        reach = std::max(reach, (p - o).length());
    }
    reach = std::min(maxDistance, reach + 1.0f);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback cb(o, to, layerMask, hitTriggers);
    RayWalk walk(o, to, cb);
    im.broadphase.rayTest(o, to, walk);
    if (!cb.hasHit()) return false;

    const auto* e = static_cast<const ColliderEntry*>(cb.m_collisionObject->getUserPointer());
    Collider& c = *e->collider;
    hit = RaycastHit{};
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.collider = &c;
    RigidBody* rb = e->body != nullptr ? e->body->rb : nullptr;
    hit.rigidBody = rb;
    hit.object = rb != nullptr ? &rb->Owner() : &c.Owner();
    if (e->shape.meshArray && cb.triangle >= 0) {
        const Mesh* mesh = static_cast<const MeshCollider&>(c).GetMesh().Get();
        const auto t = static_cast<std::size_t>(cb.triangle) * 3;
        hit.triangleIndex = cb.triangle;
        if (mesh != nullptr && mesh->Uv().size() == mesh->Vertices().size() &&
            t + 2 < e->shape.meshIndices.size()) {
            const btVector3 local = e->pose.invXform(ToBt(hit.point));
            const auto vertex = [&](std::size_t k) {
                const auto i = static_cast<std::size_t>(e->shape.meshIndices[t + k]) * 3;
                return btVector3(e->shape.meshVertices[i], e->shape.meshVertices[i + 1],
                                 e->shape.meshVertices[i + 2]);
            };
            const btVector3 a = vertex(0), b = vertex(1), d = vertex(2);
            // Barycentric weights of the hit point within the triangle.
            const btVector3 ab = b - a, ad = d - a, ap = local - a;
            const btScalar d00 = ab.dot(ab), d01 = ab.dot(ad), d11 = ad.dot(ad);
            const btScalar d20 = ap.dot(ab), d21 = ap.dot(ad);
            const btScalar denom = d00 * d11 - d01 * d01;
            if (std::abs(denom) > 1e-20f) {
                const float wb = (d11 * d20 - d01 * d21) / denom;
                const float wd = (d00 * d21 - d01 * d20) / denom;
                const auto& uv = mesh->Uv();
                hit.textureCoord =
                    uv[static_cast<std::size_t>(e->shape.meshIndices[t])] * (1.0f - wb - wd) +
                    uv[static_cast<std::size_t>(e->shape.meshIndices[t + 1])] * wb +
                    uv[static_cast<std::size_t>(e->shape.meshIndices[t + 2])] * wd;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registration by the components

void PhysicsWorld::AddCollider(Collider& collider) {
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &collider;
    collider.entry_ = e.get();
    impl_->colliders.push_back(std::move(e));
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderEntry* e = collider.entry_;
    if (e == nullptr) return;
    Impl& im = *impl_;
    if (e->inWorld) {
        // What rested on scenery taken away falls.
        if (e->role == kStaticSolid) im.WakeAround(e->object);
        im.world.removeCollisionObject(&e->object);
    }
    if (e->body != nullptr && e->compoundIndex >= 0) {
        // The compound must let go of the shape now, before the shape is freed.
        e->body->compound->removeChildShape(e->shape.get());
    }
    im.Detach(*e);
    collider.entry_ = nullptr;
    std::erase_if(im.colliders,
                  [e](const std::unique_ptr<ColliderEntry>& p) { return p.get() == e; });
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider.entry_ != nullptr) collider.entry_->shapeDirty = true;
}

void PhysicsWorld::ColliderDestroyed(Collider& collider) {
    Impl& im = *impl_;
    const Handle h = collider.GetHandle();
    // The collider is about to be freed: its contacts end now, while it can still be named.
    for (std::size_t i = 0; i < im.lastPairs.size(); ++i) {
        const TriggerPair p = im.lastPairs[i];
        if (p.Names(h)) DeliverPair(p, &Component::OnTriggerExit, "trigger exit", false);
    }
    std::erase_if(im.lastPairs, [h](const TriggerPair& p) { return p.Names(h); });
}

void PhysicsWorld::AddBody(RigidBody& body) {
    auto b = std::make_unique<BodyEntry>();
    b->rb = &body;
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &impl_->emptyShape);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kBody);
    body.entry_ = b.get();
    impl_->bodies.push_back(std::move(b));
    impl_->attachDirty = true;
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
    BodyEntry* b = body.entry_;
    if (b == nullptr) return;
    Impl& im = *impl_;
    im.DropConstraintsOf(*b);
    if (b->inWorld) {
        if (b->dynamic) {
            body.velocity_ = FromBt(b->body->getLinearVelocity());
            body.angularVelocity_ = FromBt(b->body->getAngularVelocity());
        }
        im.world.removeRigidBody(b->body.get());
    }
    for (ColliderEntry* e : b->colliders) {
        e->body = nullptr;
        e->compoundIndex = -1;
        e->attachDirty = true;
    }
    body.entry_ = nullptr;
    std::erase_if(im.bodies, [b](const std::unique_ptr<BodyEntry>& p) { return p.get() == b; });
    im.attachDirty = true;
}

void PhysicsWorld::BodyChanged(RigidBody& body) {
    if (body.entry_ != nullptr) body.entry_->dirty = true;
}

void PhysicsWorld::AddJoint(PhysicsJoint& joint) {
    auto j = std::make_unique<JointEntry>();
    j->joint = &joint;
    joint.entry_ = j.get();
    impl_->joints.push_back(std::move(j));
}

void PhysicsWorld::RemoveJoint(PhysicsJoint& joint) {
    JointEntry* j = joint.entry_;
    if (j == nullptr) return;
    Wake(j->own);
    Wake(j->connected);
    if (j->constraint) impl_->world.removeConstraint(j->constraint.get());
    joint.entry_ = nullptr;
    std::erase_if(impl_->joints,
                  [j](const std::unique_ptr<JointEntry>& p) { return p.get() == j; });
}

void PhysicsWorld::JointChanged(PhysicsJoint& joint) {
    if (joint.entry_ != nullptr) joint.entry_->dirty = true;
}

bool RigidBody::IsSleeping() const {
    return entry_ != nullptr && entry_->inWorld && entry_->dynamic && !entry_->body->isActive();
}

void RigidBody::WakeUp() {
    if (entry_ != nullptr) Wake(entry_);
}

btRigidBody* RigidBody::NativeBody() const {
    return entry_ != nullptr && entry_->inWorld ? entry_->body.get() : nullptr;
}

}  // namespace engine
