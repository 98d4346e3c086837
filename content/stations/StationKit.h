#pragma once

#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"

namespace content::kit {

/// A node under `parent` at a local position and Euler angles.
engine::SceneObject& Node(engine::Runtime& rt, const std::string& name, engine::SceneObject* parent,
                          const engine::Vec3& local,
                          const engine::Vec3& euler = engine::Vec3(0.0f));
/// A drawn box on a child of its own, so the shape can sit off the node it hangs from.
engine::MeshRenderer& Box(engine::Runtime& rt, engine::SceneObject& parent, const std::string& name,
                          const engine::Vec3& local, const engine::Vec3& size,
                          const std::shared_ptr<engine::Material>& material,
                          const engine::Vec3& euler = engine::Vec3(0.0f));
/// A drawn cylinder along the child's y axis.
engine::MeshRenderer& Cylinder(engine::Runtime& rt, engine::SceneObject& parent,
                               const std::string& name, const engine::Vec3& local, float radius,
                               float height, const std::shared_ptr<engine::Material>& material,
                               const engine::Vec3& euler = engine::Vec3(0.0f));
/// A box collider on `o`.
engine::BoxCollider& Volume(engine::SceneObject& o, const engine::Vec3& size, bool trigger,
                            const engine::Vec3& center = engine::Vec3(0.0f));
/// A shared material of one colour.
std::shared_ptr<engine::Material> Paint(const std::string& name, const engine::Vec4& color);

}  // namespace content::kit
