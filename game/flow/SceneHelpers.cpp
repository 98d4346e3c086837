/*
 * Three small scene components that share no state: one opens the address listed for a clicked
 * link, one ties ad display to its own enabling and disabling, and one paints black pixels under a
 * held pointer. The link component subscribes to the label beside it on start and unsubscribes on
 * disable. The painter takes its camera on start, then casts a ray through the pointer on updates
 * while it is held.
 */
#include "game/flow/SceneHelpers.h"

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/LinkLabel.h"
#include "game/flow/AdCalls.h"

namespace game {

void HrefManager::OnStart() {
    auto* label = Owner().GetComponent<engine::LinkLabel>();
    if (label == nullptr) throw engine::ContentError("HrefManager needs a link label beside it");
    label->onLinkClick.Add({this, &HrefManager::OnHrefClick});
}

void HrefManager::OnDisable() {
    if (auto* label = Owner().GetComponent<engine::LinkLabel>()) {
        // Passes the same object and method pair that OnStart added.
        label->onLinkClick.Remove({this, &HrefManager::OnHrefClick});
    }
}

// The first entry with the clicked name wins, so a later duplicate is not reached; a name with no
// entry is only logged.
void HrefManager::OnHrefClick(const std::string& hrefName) {
    engine::Log::Info("Click on the " + hrefName);
    for (const HyperLinkDetails& d : hyperLinkDetails) {
        if (d.hyperlinkName == hrefName) {
            GetRuntime().GetPlatform().OpenAddress(d.hyperlinkURL);
            return;
        }
    }
}

void oneneableadsrect::OnEnable() {
    ShowMediumRectangle();
}

void oneneableadsrect::OnDisable() {
    HideBannersAndShowRewarded();
}

void ExampleClass::OnStart() {
    cam = Owner().GetComponent<engine::Camera>();
}

void ExampleClass::OnUpdate() {
    engine::VirtualInput& input = GetRuntime().Input();
    if (!input.PointerHeld()) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(input.PointerPosition()), hit)) return;
    engine::SceneObject* object = hit.object.Get();
    auto* renderer = object != nullptr ? object->GetComponent<engine::MeshRenderer>() : nullptr;
    if (renderer == nullptr) return;
    // Checked on the shared material first, so an object without a main texture drops out before
    // GetMaterial is called.
    const engine::AssetRef<engine::Material> shared = renderer->GetSharedMaterial();
    if (!shared || !shared->mainTexture) return;
    if (dynamic_cast<engine::MeshCollider*>(hit.collider.Get()) == nullptr) return;
    const engine::AssetRef<engine::Material> own = renderer->GetMaterial();
    auto* texture = dynamic_cast<engine::Texture2D*>(own->mainTexture.Get());
    if (texture == nullptr) return;
    // Truncated toward zero; a coordinate of exactly 1 lands on the wrap rule's pixel.
    const int x = static_cast<int>(hit.textureCoord.x * static_cast<float>(texture->Width()));
    // With a height of 256, a coordinate of 0.5 gives row 128 and 0.999 gives row 255.
    const int y = static_cast<int>(hit.textureCoord.y * static_cast<float>(texture->Height()));
    texture->SetPixel(x, y, {0, 0, 0, 1});
    texture->Apply();
}

}  // namespace game
