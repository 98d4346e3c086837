#include "game/machines/CraneLifterScript.h"

#include <cmath>

#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"

namespace game {
namespace {

// Sticks rest a little off centre; only a deliberate push moves the lifter.
constexpr float kDeadZone = 0.3f;
constexpr float kRayLength = 100.0f;
constexpr float kIndicatorLift = 0.5f;

// Spelled out rather than std::clamp, which is undefined for limits entered upside down.
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

}  // namespace

void CraneLifterScript::OnStart() {
    // The hook catches by its trigger on the lifter's kinematic body and holds with its joint:
    // without them the lifter goes up and down over the work and catches nothing.
    engine::ExpectComponent<engine::RigidBody>(*this, "start", Owner(), "to carry its hook");
    if (engine::ExpectSet(*this, "start", joint)) {
        engine::ExpectComponent<engine::Collider>(*this, "start", joint->Owner(), "to catch with");
    }
    engine::ExpectSet(*this, "start", indictor);
    engine::ExpectSet(*this, "start", rayOrigin);
}

void CraneLifterScript::OnUpdate() {
    if (!canControl) return;
    h = engine::Input::GetAxis("Horizontal");
    h1 = engine::Input::GetAxis("Horizontal1");
    v = engine::Input::GetAxis("Vertical");
    v1 = engine::Input::GetAxis("Vertical1");

    const engine::SceneObject& origin = *rayOrigin;
    if (engine::Physics::Raycast(origin.Position(), origin.Forward(), hit, kRayLength)) {
        indictor->SetPosition(hit.point + engine::Vec3(0.0f, kIndicatorLift, 0.0f));
    }

    engine::SceneObject& self = Owner();
    const float dt = engine::Time::DeltaTime();
    // The lifter's own right, up and forward are already turned by its heading: it travels
    // along them once. Read back into its own frame as well, they would be turned twice, and
    // after a quarter turn the travel stick pushed right would move it left.
    if (std::abs(h) > kDeadZone) {
        self.SetLocalRotation(self.LocalRotation() *
                              engine::QuatFromEuler(self.Up() * (h * rotateSpeed * dt)));
    }
    if (std::abs(h1) > kDeadZone) {
        self.SetPosition(self.Position() + self.Right() * (h1 * moveSpeed * dt));
    }
    if (std::abs(v) > kDeadZone) {
        self.SetPosition(self.Position() + self.Up() * (v * moveSpeed * dt));
    }
    if (std::abs(v1) > kDeadZone) {
        self.SetPosition(self.Position() + self.Forward() * (v1 * moveSpeed * dt));
    }

    const engine::Vec3 p = self.Position();
    self.SetPosition({Clamp(p.x, boundry.minX, boundry.maxX),
                      Clamp(p.y, boundry.minY, boundry.maxY),
                      Clamp(p.z, boundry.minZ, boundry.maxZ)});
}

void CraneLifterScript::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& touched = other.Owner();

    if (touched.CompareTag("Body") && GamePlayManager::instance->levelIndex == 0) {
        auto* body = touched.GetComponentInParent<engine::RigidBody>();
        if (body == nullptr) {
            throw engine::ContentError("the \"Body\" \"" + touched.Path() +
                                       "\" has no RigidBody on or above it");
        }
        joint->SetConnectedBody(body);
        // A triangle mesh cannot ride a moving body: its hull takes over while it hangs.
        auto* mesh = body->Owner().GetComponentInChildren<engine::MeshCollider>();
        if (mesh == nullptr) {
            throw engine::ContentError("the hooked body \"" + body->Owner().Path() +
                                       "\" has no MeshCollider on or below it");
        }
        mesh->SetConvex(true);
        body->SetKinematic(false);
    }

    if (touched.CompareTag("Pickable")) {
        auto* body = touched.GetComponentInParent<engine::RigidBody>();
        if (body == nullptr) {
            throw engine::ContentError("the \"Pickable\" \"" + touched.Path() +
                                       "\" has no RigidBody on or above it");
        }
        joint->SetConnectedBody(body);
        auto* own = touched.GetComponent<engine::RigidBody>();
        if (own == nullptr)
            throw engine::ContentError("the \"Pickable\" \"" + touched.Path() +
                                       "\" has no RigidBody of its own");
        own->SetKinematic(false);
        auto* pickable = touched.GetComponent<Pickables>();
        if (pickable == nullptr)
            throw engine::ContentError("the \"Pickable\" \"" + touched.Path() +
                                       "\" has no Pickables");
        pickable->joint = joint;
    }
}

}  // namespace game
