/*
 * Collects the components a frame needs by walking the object tree from each root. Gather empties
 * the lists and Visit refills them, parents before children, with plain pointers that the scene
 * still owns.
 */
#include "frontend/headless/FrameScene.h"

#include "engine/audio/Sound.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"

namespace frontend {
namespace {

void Visit(const engine::SceneObject& object, FrameScene& out) {
    // Returning here also skips everything below the object, so no child of an inactive or dying
    // object is listed.
    if (object.DestroyPending() || !object.ActiveInHierarchy()) return;
    for (const auto& owned : object.Components()) {
        engine::Component* c = owned.get();
        // A disabled component is passed over alone; the object's other components and its
        // children are still visited.
        if (!c->IsActiveAndEnabled()) continue;
        // Most components are none of these; the casts are the walk's whole cost.
        if (auto* r = dynamic_cast<engine::MeshRenderer*>(c)) {
            out.renderers.push_back(r);
        } else if (auto* u = dynamic_cast<engine::UIControl*>(c)) {
            out.controls.push_back(u);
        } else if (auto* e = dynamic_cast<engine::ParticleEmitter*>(c)) {
            out.emitters.push_back(e);
        } else if (auto* s = dynamic_cast<engine::SoundSource*>(c)) {
            out.sounds.push_back(s);
        } else if (auto* k = dynamic_cast<engine::Camera*>(c)) {
            out.cameras.push_back(k);
        }
    }
    for (const engine::SceneObject* child : object.Children()) Visit(*child, out);
}

}  // namespace

void FrameScene::Gather(const engine::Runtime& rt) {
    cameras.clear();
    renderers.clear();
    emitters.clear();
    controls.clear();
    sounds.clear();
    for (const engine::SceneObject* root : rt.Roots()) Visit(*root, *this);
}

}  // namespace frontend
