/*
 * Finds the camera that draws the map and the image showing it, either from the gameplay manager
 * or from the first frame camera with a target image. Both routes end in one visibility test, so
 * callers get a full pair or two nulls.
 */
#include "frontend/headless/MapView.h"

#include "engine/ui/ScreenLayout.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/LookAtScript.h"

namespace frontend {

namespace {

// The first live camera of the frame that names the image it shows in.
MapView TargetedCamera(const FrameScene& frame) {
    for (engine::Camera* c : frame.cameras) {
        if (engine::Image* image = c->targetImage.Get()) return {c, image};
    }
    return {};
}

}  // namespace

MapView FindMapView(engine::Runtime& rt, const FrameScene& frame) {
    const game::GamePlayManager* manager = game::GamePlayManager::Instance();
    MapView view;
    // A manager tied to another runtime is passed over. One that owns this runtime but lacks
    // either map object ends the search without the fallback.
    if (manager != nullptr && &manager->GetRuntime() == &rt) {
        const game::LookAtScript* look = manager->gpItems.mapCamera.Get();
        const engine::SceneObject* mapObject = manager->uiItems.canvasMap.Get();
        if (look == nullptr || mapObject == nullptr) return {};
        view = {look->Owner().GetComponent<engine::Camera>(),
                mapObject->GetComponent<engine::Image>()};
    } else {
        view = TargetedCamera(frame);
    }
    // An image faded to zero alpha counts as hidden, even while its component is enabled.
    if (view.camera == nullptr || !view.camera->IsActiveAndEnabled() || view.image == nullptr ||
        !view.image->IsActiveAndEnabled() ||
        engine::UiLayout::GroupAlpha(view.image->Owner()) * view.image->color.a <= 0.0f) {
        return {};
    }
    return view;
}

}  // namespace frontend
