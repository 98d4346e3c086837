#pragma once

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "frontend/headless/FrameScene.h"

namespace frontend {

/// The camera that draws the screen: the enabled camera of the lowest depth, other than
/// `other` (the map's).
engine::Camera* ScreenCamera(const FrameScene& scene, const engine::Camera* other);

/// Gives the screen's camera (not the map's) a screen of `size` pixels, as the window gives it
/// the window's: it turns pointer positions into rays with that size.
void SizeScreenCamera(engine::Runtime& rt, const FrameScene& scene, engine::Vec2 size);

}  // namespace frontend
