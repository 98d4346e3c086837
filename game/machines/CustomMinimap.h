#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// The mission mode's map camera: jumps to a marker's pose in one step. Nothing per frame.
class CustomMinimap : public engine::Component {
public:
    /// Stores `tar`; when it is set, copies its world position and rotation to this camera at
    /// once. An empty marker clears the stored one and leaves the camera where it is.
    void SetTarget(engine::Ref<engine::SceneObject> tar);

private:
    engine::Ref<engine::SceneObject> target_;
};

}  // namespace game
