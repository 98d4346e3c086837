#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
struct JointEntry;
}

/// Holds a point of the connected body at a point of its own, leaving it free to turn about
/// it: a body hung from a kinematic one swings under gravity. Its own side is the nearest
/// enabled rigid body on its object or above it, or, without one, its object's world position,
/// followed as it moves. `anchor` is in its own object's space; `connectedAnchor` in the
/// connected body's object's space. An empty connected body lets go: the joint holds nothing.
class PhysicsJoint : public Component {
public:
    const Ref<RigidBody>& ConnectedBody() const { return connectedBody_; }
    /// Connects a body (empty: lets go). With AutoConfigureConnectedAnchor set, the connected
    /// anchor becomes the point of the new body that lies at the anchor now, so it hangs where
    /// it was caught.
    void SetConnectedBody(Ref<RigidBody> body);
    /// The holding point in the joint's own object's space.
    Vec3 Anchor() const { return anchor_; }
    void SetAnchor(const Vec3& anchor);
    /// The held point in the connected body's object's space.
    Vec3 ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const Vec3& anchor);
    /// Whether connecting a body sets the connected anchor (default true).
    bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool automatic) { autoConnectedAnchor_ = automatic; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Changed();

    Ref<RigidBody> connectedBody_;
    Vec3 anchor_{0, 0, 0};
    Vec3 connectedAnchor_{0, 0, 0};
    bool autoConnectedAnchor_ = true;
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointEntry* entry_ = nullptr;
};

}  // namespace engine
