/*
 * Picks the camera that draws the main screen, leaving out the map's, and hands it the screen's
 * pixel size.
 */
#include "frontend/headless/ScreenCameras.h"

#include "frontend/headless/MapView.h"

namespace frontend {

engine::Camera* ScreenCamera(const FrameScene& scene, const engine::Camera* other) {
    engine::Camera* best = nullptr;
    for (engine::Camera* c : scene.cameras) {
        if (c == other || !c->IsActiveAndEnabled()) continue;
        // The strict comparison keeps the earlier camera in the list when two share the lowest
        // depth.
        if (best == nullptr || c->depth < best->depth) best = c;
    }
    return best;
}

void SizeScreenCamera(engine::Runtime& rt, const FrameScene& scene, engine::Vec2 size) {
    const MapView map = FindMapView(rt, scene);
    if (engine::Camera* camera = ScreenCamera(scene, map.camera)) camera->viewportSize = size;
}

}  // namespace frontend
