#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// The overhead chain lifter. While `canControl` is set it follows the axes "Horizontal"
/// (turn), "Horizontal1", "Vertical" and "Vertical1" (travel sideways, up and down, forwards
/// and backwards), stays inside `boundry` and shows where its ray hits with `indictor`. Its
/// hook's trigger volume hangs the welded body ("Body", welding station only) or a "Pickable"
/// part on `joint`, whatever `canControl` is.
class CraneLifterScript : public engine::Component {
public:
    /// The box of world coordinates the lifter's position is kept in.
    struct LifterBoundry {
        /// Lowest x.
        float minX = 0.0f;
        /// Lowest y.
        float minY = 0.0f;
        /// Highest x.
        float maxX = 0.0f;
        /// Highest y.
        float maxY = 0.0f;
        /// Lowest z.
        float minZ = 0.0f;
        /// Highest z.
        float maxZ = 0.0f;
    };

    /// Bounds of the lifter's world position.
    LifterBoundry boundry;
    /// "Horizontal" on the last controlled frame: turns the lifter.
    float h = 0.0f;
    /// "Vertical" on the last controlled frame: moves it up and down.
    float v = 0.0f;
    /// "Horizontal1" on the last controlled frame: moves it sideways.
    float h1 = 0.0f;
    /// "Vertical1" on the last controlled frame: moves it forwards and backwards.
    float v1 = 0.0f;
    /// Degrees per second at full deflection.
    float rotateSpeed = 30.0f;
    /// Units per second at full deflection, on all three axes.
    float moveSpeed = 5.0f;
    /// Marker placed 0.5 above where the ray hits.
    engine::Ref<engine::SceneObject> indictor;
    /// Start of the ray; the ray runs along its forward axis.
    engine::Ref<engine::SceneObject> rayOrigin;
    /// Whether the lifter reads the input at all; set by the levels that hand it control.
    bool canControl = false;
    /// The hook's joint; a hooked body becomes its connected body.
    engine::Ref<engine::PhysicsJoint> joint;
    /// The last ray cast's result.
    engine::RaycastHit hit;

    /// Hooks the welded body (at the welding station) or a pickable part.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
