/*
 * Finds the map's camera and the image it is shown in, and gives both, or an empty view when
 * either is missing, inactive or fully faded out.
 */
#include "frontend/window/MapView.h"

#include "frontend/window/Layout.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/LookAtScript.h"

namespace frontend {

MapView FindMapView(engine::Runtime& rt) {
    const game::GamePlayManager* manager = game::GamePlayManager::Instance();
    // The manager is one shared instance, so it may belong to a runtime other than the one asked
    // about.
    if (manager == nullptr || &manager->GetRuntime() != &rt) return {};
    const game::LookAtScript* look = manager->gpItems.mapCamera.Get();
    const engine::SceneObject* mapObject = manager->uiItems.canvasMap.Get();
    if (look == nullptr || mapObject == nullptr) return {};
    MapView view{look->Owner().GetComponent<engine::Camera>(),
                 mapObject->GetComponent<engine::Image>()};
    // Both lookups above may give null, so the pointers are tested before use.
    if (view.camera == nullptr || !view.camera->IsActiveAndEnabled() || view.image == nullptr ||
        !view.image->IsActiveAndEnabled() ||
        UiLayout::GroupAlpha(view.image->Owner()) * view.image->color.a <= 0.0f) {
        return {};
    }
    return view;
}

}  // namespace frontend
