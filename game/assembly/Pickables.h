#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// A loose car part that a robot tool head or the chain lifter grabs and brings to the slot
/// of the same `partName`. Its object is tagged "Pickable" and carries a rigid body and a
/// collider; child 0 is the marker the grabbing tool hides, child 1 the marker shown when the
/// part becomes the current one.
class Pickables : public engine::Component {
public:
    /// The point by which the part hangs from the machine that grabs it (a child node).
    engine::Ref<engine::SceneObject> pivotTransform;
    /// Must equal the `partName` of the slot the part belongs to.
    std::string partName;
    /// The joint of the machine holding the part, written by that machine; the slot that
    /// receives the part empties its connected body.
    engine::Ref<engine::PhysicsJoint> joint;
    /// Nothing reads it.
    engine::Vec3 rotAngles{0.0f, 0.0f, 0.0f};

protected:
    /// Checks what a machine needs to take the part: a collider to touch and a body to carry.
    /// Without them the part is never taken, and nothing would say why.
    void OnStart() override {
        engine::ExpectComponent<engine::Collider>(*this, "start", Owner(), "to be touched by");
        engine::ExpectComponent<engine::RigidBody>(*this, "start", Owner(), "to be carried by");
    }
};

}  // namespace game
