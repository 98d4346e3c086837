/*
 * Small helpers the stations use to put together their props. Box and Cylinder go through Node to
 * make a child object, then give it a renderer with a mesh of its own and the caller's material.
 * Volume instead adds its collider to the object it is given, so drawn shapes get no collision
 * unless a caller asks for it.
 */
#include "content/stations/StationKit.h"

#include "engine/render/Mesh.h"

namespace content::kit {

engine::SceneObject& Node(engine::Runtime& rt, const std::string& name, engine::SceneObject* parent,
                          const engine::Vec3& local, const engine::Vec3& euler) {
    engine::SceneObject& o = rt.CreateObject(name, parent);
    o.SetLocalPosition(local);
    o.SetLocalEulerAngles(euler);
    return o;
}

engine::MeshRenderer& Box(engine::Runtime& rt, engine::SceneObject& parent, const std::string& name,
                          const engine::Vec3& local, const engine::Vec3& size,
                          const std::shared_ptr<engine::Material>& material,
                          const engine::Vec3& euler) {
    auto& r = Node(rt, name, &parent, local, euler).AddComponent<engine::MeshRenderer>();
    // The size goes into the mesh and not into the node's scale, so anything hung below the node
    // is not stretched.
    r.mesh = engine::Mesh::Box(size);
    r.SetSharedMaterial(material);
    return r;
}

engine::MeshRenderer& Cylinder(engine::Runtime& rt, engine::SceneObject& parent,
                               const std::string& name, const engine::Vec3& local, float radius,
                               float height, const std::shared_ptr<engine::Material>& material,
                               const engine::Vec3& euler) {
    auto& r = Node(rt, name, &parent, local, euler).AddComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::Cylinder(radius, height, 20);
    r.SetSharedMaterial(material);
    return r;
}

engine::BoxCollider& Volume(engine::SceneObject& o, const engine::Vec3& size, bool trigger,
                            const engine::Vec3& center) {
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.SetSize(size);
    c.SetCenter(center);
    c.SetTrigger(trigger);
    return c;
}

// Each call makes a new material, even for a name used before; callers that want one material
// across builds keep the result, as the gantry does in a static.
std::shared_ptr<engine::Material> Paint(const std::string& name, const engine::Vec4& color) {
    auto m = std::make_shared<engine::Material>(name);
    m->SetColor(color);
    return m;
}

}  // namespace content::kit
