#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace content {

/// Builds a board that the pointer paints on: a 3 by 2.25 unit panel of 32 by 24 texels with a
/// readable texture of its own and a mesh collider, standing at `position` (world) and turned
/// by `euler`, below `parent` (a root object when null), and puts the painter on
/// `cameraObject` (which holds the camera the player looks through). Holding the pointer on
/// the board paints the texel under it black.
void BuildPaintBoard(engine::Runtime& rt, engine::SceneObject& cameraObject,
                     const engine::Vec3& position, const engine::Vec3& euler,
                     engine::SceneObject* parent = nullptr);

}  // namespace content
