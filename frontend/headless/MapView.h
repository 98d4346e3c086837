#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/FrameScene.h"

namespace frontend {

/// The map camera and the on-screen image that shows what it sees, as the gameplay manager
/// holds them (its map camera and its canvas map). Both are null unless both are showing.
struct MapView {
    engine::Camera* camera = nullptr;
    engine::Image* image = nullptr;
};

/// The scene's map view, if its gameplay manager has one, or else a camera of the frame names
/// the image it shows in (the mission's map), and both ends are active.
MapView FindMapView(engine::Runtime& rt, const FrameScene& frame);

}  // namespace frontend
