/*
 * Forwards each call to the physics world of whichever runtime is current at that moment; nothing
 * is cached here, so a change of runtime takes effect with the next call.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
    return PhysicsWorld::Of(Runtime::Current())
        .Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

Vec3 Physics::Gravity() {
    return PhysicsWorld::Of(Runtime::Current()).Gravity();
}

void Physics::SetGravity(const Vec3& gravity) {
    PhysicsWorld::Of(Runtime::Current()).SetGravity(gravity);
}

}  // namespace engine
